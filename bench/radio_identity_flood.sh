#!/usr/bin/env bash
# The saved radio opened, and reopened after a loss, while hostile hosts of the network announce
# from before the program's start: the program started n times (5 by default) for each kind and
# rate of hostile announcements, and n times without any: 1,000 a second of radios that do not
# exist, sent with the radio's own source address; copies of the radio's announcement as
# "EvilRadio" from another address (127.0.0.9), 2, 10 and 1,000 a second (and 1,000 with the radio
# saved by its name alone); copies naming port 9 from the radio's own address, 2, 10 and 1,000 a
# second. Each run prints how long the program took from its start until its session with the
# radio had started up, and, the radio switched off and on again 3 s later, from the radio's
# first announcement until the session had started up again. Runs
# tests/app/program/ProgramRadioIdentityTest.cpp with VM_IDENTITY_FLOOD_RUNS in network
# namespaces of its own.
# Usage: radio_identity_flood.sh <build folder> [runs]
# VM_PROGRAM=<path>: another build of the program (to compare two in the same conditions).
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
VM_IDENTITY_FLOOD_RUNS="${2:-5}" exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/program/test_app_network" \
    --gtest_filter='ProgramRadioIdentity.HostileAnnouncements*'
