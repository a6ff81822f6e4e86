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
# time than there are processors, and the benchmarks and the header check (every header of src/
# compiled on its own, which the unity build does not do) build at the lowest priority beside them
# in the time they leave. The programs that play through a real-time audio server come after, with
# nothing beside them.
nice -n 19 cmake --build build -j "$(nproc)" --target vm_benches vm_header_check -- -k 0 \
  >build/background.log 2>&1 &
background=$!
status=0
ctest --test-dir build --output-on-failure -j "$(($(nproc) + 2))" -LE realtime || status=$?
if ! wait "$background"; then
  cat build/background.log
  echo "the benchmarks or the header check did not build (a header that fails there leans on what"
  echo "the files before it in its library's unity unit included: it must include what it uses)"
  exit 1
fi
ctest --test-dir build --output-on-failure -j "$(($(nproc) + 2))" -L realtime || status=$?
exit "$status"
