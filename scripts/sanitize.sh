#!/usr/bin/env bash
# Builds the Qt-free libraries and their tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (clang, halting on the first error) and runs those tests, then runs every libFuzzer target: first
# on the inputs that once crashed it (tests/fuzz/regressions/<target>/), then for a bounded time
# (VM_FUZZ_SECONDS, 3 s by default) on a fresh corpus and its seeds, as many targets at once as
# there are processors. With "build" it only builds, with "test" it only runs what was built: its
# tests ("ctest") and then the fuzz targets ("fuzz").
set -euo pipefail
cd "$(dirname "$0")/.."
step="${1:-all}"
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
if [ "$step" = all ] || [ "$step" = build ]; then
  bash scripts/deps.sh
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 \
    -DVM_SANITIZE=address,undefined -DVM_BUILD_BENCH=OFF -DVM_WITH_QT=OFF -DVM_FUZZ=ON
  cmake --build build-asan -j "$(nproc)"
fi
if [ "$step" = build ]; then exit 0; fi
if [ "$step" != fuzz ]; then
  ctest --test-dir build-asan --output-on-failure -j "$(($(nproc) + 2))"
fi
if [ "$step" = ctest ]; then exit 0; fi

fuzz_seconds="${VM_FUZZ_SECONDS:-3}"
crashes="build-asan/fuzz-crashes"
logs="build-asan/fuzz-logs"
mkdir -p "$crashes" "$logs"

# fuzz <target>: replays the target's regression inputs, then fuzzes it; its output goes to
# $logs/<name>.txt, which is printed when the target fails.
fuzz() {
  local target="$1" name corpus status=0
  name="$(basename "$target")"
  local regressions="tests/fuzz/regressions/$name" log="$logs/$name.txt"
  corpus="$(mktemp -d)"
  local seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds=("tests/fuzz/corpus/$name")
  {
    # Inputs that once crashed the target are run first, every time.
    if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
      echo "replaying the regression inputs of $name"
      "$target" "$regressions"/*
    fi
    echo "fuzzing $name for ${fuzz_seconds} s (a crash is kept in $crashes/; add it to $regressions/)"
    "$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
      -artifact_prefix="$crashes/$name-" "$corpus" "${seeds[@]}"
  } >"$log" 2>&1 || status=$?
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then
    cat "$log"
    echo "FAILED: $name (exit $status)"
    return 1
  fi
  echo "$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" || echo done)"
}

# Every target is a link to the one fuzz program, which runs the harness of the name it is started
# under.
running=0
failed=0
for target in build-asan/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  if [ "$running" -ge "$(nproc)" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz "$target" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
