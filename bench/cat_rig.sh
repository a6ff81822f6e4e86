# Sourced by the benchmarks that drive the program through its CAT server with real CAT programs
# (gpredict_doppler.sh, cat_dax_keying.sh), inside the network namespace the benchmark made for
# itself (VM_MACHINE_NETNS naming the machine's, as tests/audio/private_jack_namespace.sh does):
# the simulated radio (simradio) on a host of its own, a network namespace a veth pair away
# (198.51.100.2, the program's side 198.51.100.1), as a radio on the network is, so that it takes
# the stream port 4991 that the program binds too and sends its transmit audio to; everything it
# receives is stamped with the monotonic clock (cat_wire.py stamp) in $rig_work/radio.txt. And the
# program as an operator runs it (offscreen), the operator who last used that radio, its CAT
# server on at 127.0.0.1:$rig_cat_port.
# Needs: $rig_build (the build folder) and $rig_work (a folder of the run's). Everything started
# here ends with rig_finish (the program first, the radio's host last), which the benchmark's exit
# trap calls too.
# shellcheck shell=bash disable=SC2154  # rig_build and rig_work are the benchmark's

rig_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
rig_started=()
rig_cat_port=4532
# More of the program's environment (a sound server's, say), as NAME=value words.
rig_program_env=()

rig_finish() {
  local pid
  for pid in "${rig_started[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rig_started=()
  ip link del vmcat0 2>/dev/null || true
}

# rig_wait <what> <seconds> <command...>: the command every tenth of a second until it succeeds,
# or a line that says what was waited for and a failure once the seconds have passed.
rig_wait() {
  local what="$1" seconds="$2"
  shift 2
  local deadline=$(($(date +%s) + seconds))
  until "$@"; do
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "gave up after $seconds s waiting for $what" >&2
      return 1
    fi
    sleep 0.1
  done
}

# The monotonic clock, in the stamps' seconds; a sleep until a stamp.
rig_now() { python3 -c 'import time; print("%.6f" % time.clock_gettime(time.CLOCK_MONOTONIC))'; }
rig_sleep_until() {
  python3 -c 'import sys, time
time.sleep(max(0, float(sys.argv[1]) - time.clock_gettime(time.CLOCK_MONOTONIC)))' "$1"
}

# The process $1 is in a network namespace of its own.
rig_host_apart() { [ "$(readlink "/proc/$1/ns/net")" != "$(readlink /proc/self/ns/net)" ]; }

# rig_radio <simradio options...>: the radio's host (a namespace held by a sleeping process), the
# link to it, and the radio announcing itself to the program's discovery port.
rig_radio() {
  unshare --net sleep infinity &
  local host=$!
  rig_started=("$host" "${rig_started[@]}")
  rig_wait "the radio's host" 10 rig_host_apart "$host"
  ip link add vmcat0 type veth peer name vmradio0 netns "$host"
  ip addr add 198.51.100.1/29 dev vmcat0
  ip link set vmcat0 up
  nsenter --net="/proc/$host/ns/net" sh -c 'ip addr add 198.51.100.2/29 dev vmradio0 &&
    ip link set vmradio0 up && ip link set lo up'
  nsenter --net="/proc/$host/ns/net" "$rig_build/tests/support/simradio" --address 198.51.100.2 \
    --udp-port 4991 --discovery-address 198.51.100.1 "$@" \
    > >(python3 "$rig_here/cat_wire.py" stamp >"$rig_work/radio.txt") 2>&1 &
  rig_started=("$!" "${rig_started[@]}")
}

rig_log() {
  cat "$rig_work"/home/Documents/velmoraSDR_Files/debug_log_files/*.txt 2>/dev/null || true
}
rig_logged() { rig_log | grep -qF "$1"; }

# rig_program [more preferences, as plist keys and values]: started, in its session with the
# radio and its CAT server listening.
rig_program() {
  mkdir -p "$rig_work/home/.config/velmoraSDR" "$rig_work/run"
  chmod 700 "$rig_work/run"
  cat >"$rig_work/home/.config/velmoraSDR/preferences.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>check_for_updates</key><integer>0</integer>
<key>dororadio_radio_name</key><string>SimRadio</string>
<key>cat_server</key><true/>
<key>cat_server_address</key><string>127.0.0.1</string>
<key>cat_server_port</key><integer>$rig_cat_port</integer>
${1:-}
</dict></plist>
PLIST
  env -i PATH=/usr/bin:/bin HOME="$rig_work/home" XDG_CONFIG_HOME="$rig_work/home/.config" \
    XDG_RUNTIME_DIR="$rig_work/run" QT_QPA_PLATFORM=offscreen "${rig_program_env[@]}" \
    "${VM_PROGRAM:-$rig_build/src/app/velmorasdr}" >"$rig_work/program.txt" 2>&1 &
  rig_started=("$!" "${rig_started[@]}")
  if ! rig_wait "the program's session with the radio" 120 \
    rig_logged "startupRadio:radioStartupComplete in" ||
    ! rig_wait "the CAT server" 30 \
      rig_logged "CatServer:start:listening on [127.0.0.1] port [$rig_cat_port]"; then
    tail -n 30 "$rig_work/program.txt"
    return 1
  fi
}

# What the radio received from the program, from the stamp `since` (0: all): "<stamp> <command>"
# lines, without the keep-alive.
rig_commands() {
  awk -v since="${1:-0}" '$1 >= since && $2 == "session" {
      sub(/^c[0-9-]*\|/, "", $5); line = $1; for (i = 5; i <= NF; i++) line = line " " $i
      if ($5 != "ping") print line }' "$rig_work/radio.txt"
}
