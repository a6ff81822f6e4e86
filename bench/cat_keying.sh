#!/usr/bin/env bash
# CAT programs keying the program: one Debian rigctl keys ("T 1") and another unkeys it 5 s later
# (the radio's keyed time as the radio's host stamped the two commands), then a program holds a
# data PTT ("T 3") while the program is ended by SIGTERM (what the radio received, in order: the
# unkey and the source given back before any slice, panadapter or stream is removed), and holds
# one while the radio's connection is reset (the source given back in the reopened session). The
# program, with the simulated radio on a host of its own, runs tests/app/program/CatKeyingTest.cpp
# with VM_CAT_FULL=1 in network namespaces of its own, n times (10 by default).
# Usage: cat_keying.sh <build folder> [runs]
# VM_PROGRAM=<path>: another build of the program (to compare two in the same conditions).
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
VM_CAT_FULL=1 exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/program/test_app_network" --gtest_filter='CatKeying.*' \
    --gtest_repeat="${2:-10}"
