#!/bin/sh
# Runs a test program in a network namespace of its own, its loopback interface up: the simulated
# radio takes the radio's stream port (4991) on 127.0.0.2 there, which no other process on the
# machine can hold. Root gets the namespace directly; another user through a user namespace of its
# own.
if unshare --net true 2>/dev/null; then
    exec unshare --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
if unshare --user --map-root-user --net true 2>/dev/null; then
    exec unshare --user --map-root-user --net sh -c 'ip link set lo up && exec "$@"' sh "$@"
fi
echo "private_pipewire_namespace: no network namespace can be made here" >&2
exit 1
