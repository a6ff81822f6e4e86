#!/usr/bin/env bash
# The saved radio opened under a flood from its own address: the program started n times (5 by
# default) while 1,000 announcements a second of radios that do not exist are sent with the
# radio's own source address, from before its start, and n times without the flood; each run
# prints how long the program took from its start until its session with the radio had started
# up. Runs tests/app/program/ProgramRadioIdentityTest.cpp with VM_IDENTITY_FLOOD_RUNS in network
# namespaces of its own.
# Usage: radio_identity_flood.sh <build folder> [runs]
# VM_PROGRAM=<path>: another build of the program (to compare two in the same conditions).
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
VM_IDENTITY_FLOOD_RUNS="${2:-5}" exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/program/test_app_network" \
    --gtest_filter='ProgramRadioIdentity.AFloodFromTheRadiosOwnAddress*'
