#!/bin/sh
# private_jack_namespace.sh: what a program started there ends with it, even when the program is
# killed, as a test program that hangs is by its time limit. The program here starts a child (as a
# test starts its JACK server) and is then killed; the child must be gone.
set -u
wrapper="$(dirname "$0")/private_jack_namespace.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/started"
# A length of sleep no other process has: this script's process id in it.
marker="sleep 7$$"
sh "$wrapper" sh -c "$marker & echo started >'$work/started'; wait" 2>"$work/wrapper.log" &
wrapped=$!
read -r _ <"$work/started"
if ! pgrep -f "^$marker\$" >/dev/null; then
    echo "the child never ran"
    cat "$work/wrapper.log"
    exit 1
fi
kill -9 "$wrapped"
wait "$wrapped" 2>/dev/null
# The child ends with its namespace; a loaded machine is given half a minute for it.
tries=0
while pgrep -f "^$marker\$" >/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 300 ]; then
        echo "the child outlived the killed program:"
        pgrep -af "^$marker\$"
        pkill -f "^$marker\$"
        exit 1
    fi
    sleep 0.1
done
echo "the child ended with the killed program"
