#!/bin/sh
# Runs shards of a test program side by side, as one CTest test. For a program that plays through a
# real-time audio server, with no other test beside it: each shard has its own namespaces and
# servers and loads the machine little (heavier tests beside them made them hear gaps), while one
# after another their cases left the processors idle for most of a minute. For a program whose
# cases compute for long in a sanitizer build: its cases then no longer hold up the run's end.
# Arguments: triples of <shards> <program> <wrapper, or ->. A program of n shards runs n times at
# once, each with its share of the cases (GoogleTest's sharding). Each one's output is printed,
# whole for those that failed.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
n=0
while [ $# -ge 3 ]; do
    shards=$1 program=$2 wrapper=$3
    shift 3
    i=0
    while [ "$i" -lt "$shards" ]; do
        n=$((n + 1))
        echo "$(basename "$program"), shard $((i + 1)) of $shards" >"$dir/$n.name"
        (
            if [ "$wrapper" = - ]; then set -- "$program"; else set -- "$wrapper" "$program"; fi
            GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$@" >"$dir/$n.out" 2>&1
            echo $? >"$dir/$n.rc"
        ) &
        i=$((i + 1))
    done
done
wait
status=0
k=1
while [ "$k" -le "$n" ]; do
    rc=$(cat "$dir/$k.rc")
    if [ "$rc" -eq 0 ]; then
        echo "== $(cat "$dir/$k.name"): passed"
        grep -E '^\[ +(OK|SKIPPED) +\]' "$dir/$k.out"
    else
        status=1
        echo "== $(cat "$dir/$k.name"): FAILED (exit $rc)"
        cat "$dir/$k.out"
    fi
    k=$((k + 1))
done
exit $status
