#!/usr/bin/env bash
# Several CAT programs on one radio, n times (10 by default): a program keys slice A (or nobody
# keys) while another reads VFOB on a connection of its own, or Debian's rigctl does ("V VFOB f m
# V VFOA", "... V VFOA f f" and others): no slice command reaches the radio, and afterwards split
# is off and slice A transmits; a program that names VFOB and keys has slice B transmit before
# "xmit 1"; and each of gpredict's four split pairings stays as made, every Doppler setting on its
# slice, while rigctl names VFOA and VFOB, a control panel chooses VFOB and a logger polls. Runs
# those cases of tests/app/control/CatServerCompanyTest.cpp in network namespaces of its own.
# Usage: cat_company.sh <build folder> [runs]
set -euo pipefail
build="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")/.." && pwd)"
exec "$here/tests/audio/private_jack_namespace.sh" \
    "$build/tests/app/control/test_app_cat_server" \
    --gtest_filter='*CatReaderBesideAnother*:CatCompany.*:*CatSplitInCompany*:*CatSourceOwed*' \
    --gtest_repeat="${2:-10}"
