#!/usr/bin/env bash
# Configures build/, the folder that scripts/run.sh and scripts/test.sh build in: optimised,
# without debug information (a build of the whole project with it takes gigabytes), each library
# and test program compiled as one unit (most of the time of a file is spent on the headers and
# inline code it shares with its neighbours). Extra arguments go to cmake: when working on one
# library, -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 makes a change recompile less.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 "$@"
