#!/bin/sh
# Runs a test program in namespaces of its own: mount and IPC, with a private /dev/shm, so that the
# JACK server it starts keeps its shared-memory registry, its semaphores and its sockets where no
# other process's leftovers (a stale registry lock of a killed server) can reach them; network,
# with its loopback up, so that its ports are its own and a simulated radio can be given a
# namespace and an address of its own beside it (support/sim/RadioNamespace.h); and process ids,
# so that whatever the program started (its JACK server, the application, a window server) ends
# with it, even when the program is killed. VM_MACHINE_NETNS names the machine's network
# namespace, which nothing in the tests may touch. Root gets the namespaces directly, another user
# through a user namespace of its own. Where a network namespace cannot be made, the program runs
# without one (the tests that need one say so and skip); where none can be made, it runs as it is
# and says so.
VM_MACHINE_NETNS=$(readlink /proc/self/ns/net)
export VM_MACHINE_NETNS
# The shell stays the namespace's first process and the program its child: the first process
# ignores the signals it sends itself (an abort), and the namespace ends when it does.
inside='mount -t tmpfs -o mode=1777 jack-shm /dev/shm && "$@"'
pids="--pid --fork --kill-child --mount-proc"
if command -v ip >/dev/null; then
    for user in "" "--user --map-root-user"; do
        for ids in "$pids" ""; do
            # shellcheck disable=SC2086
            if unshare $user --mount --ipc --net $ids true 2>/dev/null; then
                # shellcheck disable=SC2086
                exec unshare $user --mount --ipc --net $ids --propagation private \
                    sh -c "ip link set lo up && $inside" sh "$@"
            fi
        done
    done
fi
echo "private_jack_namespace: no network namespace here; the program shares the machine's" >&2
for user in "" "--user --map-root-user"; do
    for ids in "$pids" ""; do
        # shellcheck disable=SC2086
        if unshare $user --mount --ipc $ids true 2>/dev/null; then
            # shellcheck disable=SC2086
            exec unshare $user --mount --ipc $ids --propagation private sh -c "$inside" sh "$@"
        fi
    done
done
echo "private_jack_namespace: no namespaces here; JACK runs on the machine's own /dev/shm" >&2
exec "$@"
