#!/usr/bin/env bash
# The CAT server flooded at full rate: the program, with the simulated radio open on a host of its
# own and its CAT server on, while eight local threads open connections to it as fast as they can
# for 60 s (four closing each at once, four leaving each open without a word); every 2 s and after
# the flood a newcomer's "f", Debian's rigctl's "f" and a handed-over kbrx link are timed; then the
# longest time between the radio's pings (stamped by the kernel of the radio's host as they came
# in: the simulated radio shares the flood's process and can read them late), the rate of
# connections and the time SIGTERM took to end the program. Runs tests/app/program/CatFloodTest.cpp with VM_FLOOD_FULL=1 in network namespaces
# of its own, n times (5 by default).
# Usage: cat_flood.sh <build folder> [runs]
# VM_PROGRAM=<path>: another build of the program (to compare two in the same conditions).
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
VM_FLOOD_FULL=1 exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/program/test_app_network" --gtest_filter='CatFlood.*' \
    --gtest_repeat="${2:-5}"
