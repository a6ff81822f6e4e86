#!/usr/bin/env bash
# Builds with ThreadSanitizer the test programs labelled "tsan" (the dispatch layer, the sockets
# and the radio session, whose work crosses queues) and runs them. With "build" it only builds, with
# "test" it only runs what was built.
set -euo pipefail
cd "$(dirname "$0")/.."
step="${1:-all}"
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
if [ "$step" != test ]; then
  bash scripts/deps.sh
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
    -DVM_SANITIZE=thread -DVM_BUILD_BENCH=OFF -DVM_WITH_QT=OFF
  cmake --build build-tsan --target vm_tsan_tests -j "$(nproc)"
fi
if [ "$step" = build ]; then exit 0; fi
ctest --test-dir build-tsan --output-on-failure -j "$(($(nproc) + 2))" -L tsan
