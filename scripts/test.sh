#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check-format.sh
export QT_QPA_PLATFORM=offscreen
bash scripts/configure.sh -DVM_WERROR=ON
# One compile a processor: on two, four at once took longer (their caches and memory shared).
cmake --build build -j "$(nproc)"
# Most test programs wait on servers, windows and the radio more than they compute: two more at a
# time than there are processors, and the benchmarks build at the lowest priority beside them in
# the time they leave. The programs that play through a real-time audio server come after, with
# nothing beside them.
nice -n 19 cmake --build build -j "$(nproc)" --target vm_benches >build/benches.log 2>&1 &
benches=$!
status=0
ctest --test-dir build --output-on-failure -j "$(($(nproc) + 2))" -LE realtime || status=$?
if ! wait "$benches"; then
  cat build/benches.log
  echo "the benchmarks did not build"
  exit 1
fi
ctest --test-dir build --output-on-failure -j "$(($(nproc) + 2))" -L realtime || status=$?
exit "$status"
