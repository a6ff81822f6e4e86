#!/usr/bin/env bash
# Installs what is missing, builds and starts the application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/configure.sh
cmake --build build --target velmorasdr -j "$(nproc)"
exec build/src/app/velmorasdr "$@"
