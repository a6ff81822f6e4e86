#!/usr/bin/env bash
# A CAT program on a host of its own keys the radio, then its host vanishes (the veth link to it
# deleted: no FIN or RST ever comes): the seconds until the CAT server, probing as the program
# does, releases the transmission; and a program that stays silent on a host that answers keeps
# it. Runs tests/app/control/CatServerProbesTest.cpp with VM_CAT_PROBES_AS_SHIPPED=1 in network
# namespaces of its own, n times (3 by default).
# Usage: cat_vanished_host.sh <build folder> [runs]
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
VM_CAT_PROBES_AS_SHIPPED=1 exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/control/test_app_cat_server" --gtest_filter='*CatProgramOnAnotherHost*' \
    --gtest_repeat="${2:-3}"
