#!/usr/bin/env bash
# Builds with ThreadSanitizer the test programs labelled "tsan" (the dispatch layer, the sockets
# and the radio session, whose work crosses queues) and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS_DEBUG=-O1 -DCMAKE_CXX_FLAGS_DEBUG=-O1 \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 \
  -DVM_SANITIZE=thread -DVM_BUILD_BENCH=OFF -DVM_WITH_QT=OFF
cmake --build build-tsan --target vm_tsan_tests
ctest --test-dir build-tsan --output-on-failure -j "$(($(nproc) + 2))" -L tsan
