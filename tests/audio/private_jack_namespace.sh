#!/bin/sh
# Runs a test program in namespaces of its own: mount and IPC, with a private /dev/shm, so that the
# JACK server it starts keeps its shared-memory registry, its semaphores and its sockets where no
# other process's leftovers (a stale registry lock of a killed server) can reach them; and network,
# with its loopback up, so that its ports are its own and a simulated radio can be given a
# namespace and an address of its own beside it (support/sim/RadioNamespace.h). VM_MACHINE_NETNS
# names the machine's network namespace, which nothing in the tests may touch. Root gets the
# namespaces directly, another user through a user namespace of its own. Where a network namespace
# cannot be made, the program runs without one (the tests that need one say so and skip); where
# none can be made, it runs as it is and says so.
VM_MACHINE_NETNS=$(readlink /proc/self/ns/net)
export VM_MACHINE_NETNS
inside='mount -t tmpfs -o mode=1777 jack-shm /dev/shm && exec "$@"'
if command -v ip >/dev/null; then
    for user in "" "--user --map-root-user"; do
        # shellcheck disable=SC2086
        if unshare $user --mount --ipc --net true 2>/dev/null; then
            # shellcheck disable=SC2086
            exec unshare $user --mount --ipc --net --propagation private \
                sh -c "ip link set lo up && $inside" sh "$@"
        fi
    done
fi
echo "private_jack_namespace: no network namespace here; the program shares the machine's" >&2
for user in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086
    if unshare $user --mount --ipc true 2>/dev/null; then
        # shellcheck disable=SC2086
        exec unshare $user --mount --ipc --propagation private sh -c "$inside" sh "$@"
    fi
done
echo "private_jack_namespace: no namespaces here; JACK runs on the machine's own /dev/shm" >&2
exec "$@"
