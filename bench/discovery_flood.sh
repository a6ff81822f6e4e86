#!/usr/bin/env bash
# The discovery flood at full size: the program, with the simulated radio open on a host of its
# own, while 100 addresses announce 2,000 radios over 10 s, then 1,000 addresses 20,000 over 20 s;
# a kbrx link handed over every 5 s during the floods and for 60 s after, each printed with the
# time the program took to act on it and the program's resident memory; then SIGTERM, and the
# time it took to end. Runs tests/app/program/DiscoveryFloodTest.cpp with VM_FLOOD_FULL=1 in
# network namespaces of its own.
# Usage: discovery_flood.sh <build folder>
# VM_PROGRAM=<path>: another build of the program (to compare two in the same conditions).
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
VM_FLOOD_FULL=1 exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/program/test_app_network" --gtest_filter='DiscoveryFlood.*'
