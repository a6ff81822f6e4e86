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
# Most test programs wait on servers, windows and the radio more than they compute.
ctest --test-dir build --output-on-failure -j "$(($(nproc) + 2))"
