#!/usr/bin/env bash
# A digital-mode transmission as a shell script makes one: a program plays a tone into the DAX
# transmit device ("velmoraSDR DAX TX", node velmorasdr_dax_tx) while one Debian rigctl keys with
# data ("T 3") and another unkeys ("T 0") 5 s later (from start to start), each ending with the
# protocol's goodbye.
# The program (cat_rig.sh) has "DAX audio devices" on, on a PipeWire server of the benchmark's own
# (with WirePlumber, on a session bus of its own), and the simulated radio's slice A on DAX
# channel 1, so its transmit audio goes out on that channel's stream. The player starts 1 s before
# the key and ends 2 s after the unkey. Reports, for each of n rounds (3 by default), from what the
# radio received as its host stamped it:
# - "transmit set dax=1", "xmit 1", "xmit 0" and "transmit set dax=0", in that order, and the
#   milliseconds from each rigctl's start to its command at the radio (and how long the keying
#   rigctl ran);
# - the DAX transmit packets of channel 1: how many, the seconds of audio they carry, the first and
#   last one's time from "xmit 1", and how many came before "xmit 1" or after "xmit 0" (none
#   should: what is played then is dropped);
# - the keyed time, "xmit 1" to "xmit 0".
# Usage: cat_dax_keying.sh <build folder> [rounds]
# VM_PROGRAM=<path>: another build of the program. VM_KEEP=1: the work folder is kept and named.
set -euo pipefail
if [ -z "${VM_DAX_KEYING_INSIDE:-}" ]; then
  for tool in unshare nsenter ip rigctl pipewire wireplumber dbus-daemon pw-cli pw-link pw-play \
    python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  VM_MACHINE_NETNS=$(readlink /proc/self/ns/net) VM_DAX_KEYING_INSIDE=1 exec unshare --net "$0" "$@"
fi
rig_build="$(cd "$1" && pwd)"
rounds="${2:-3}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
rig_work="$work"
[ -n "${VM_KEEP:-}" ] && echo "work folder: $work"
# shellcheck source=bench/cat_rig.sh
source "$here/cat_rig.sh"
sound=()
bus=""
finish() {
  local pid
  rig_finish
  for pid in "${sound[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -z "$bus" ] || kill "$bus" 2>/dev/null || true
  [ -n "${VM_KEEP:-}" ] || rm -rf "$work"
}
trap finish EXIT
ip link set lo up

# The sound server, its session manager ready (its "default" metadata published).
mkdir -p "$work/pipewire/run" "$work/pipewire/state"
chmod 700 "$work/pipewire/run"
unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PULSE_SERVER PULSE_RUNTIME_PATH DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR="$work/pipewire/run" XDG_STATE_HOME="$work/pipewire/state"
bus=$(dbus-daemon --session --fork --print-pid=1 --nopidfile \
  --address="unix:path=$XDG_RUNTIME_DIR/bus")
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
pipewire >"$work/pipewire/pipewire.log" 2>&1 &
sound+=($!)
rig_wait "pipewire" 20 pw-cli info 0 >/dev/null
wireplumber >"$work/pipewire/wireplumber.log" 2>&1 &
sound+=($!)
metadata() { pw-cli ls Metadata 2>/dev/null | grep -q 'metadata.name = "default"'; }
rig_wait "wireplumber's metadata" 20 metadata

rig_program_env=(XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR"
  DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
rig_radio --slice 14.074 --dax 1
rig_program '<key>dax_devices</key><true/>'
sink() { pw-link -i 2>/dev/null | grep -q 'velmorasdr_dax_tx:playback_FL'; }
rig_wait "the DAX transmit device" 30 sink
rig_wait "channel 1's stream" 30 rig_logged 'DaxDevices:adopt:channel:[1]'

# 9 s of a 1 kHz tone at half of full scale, 48 kHz stereo.
python3 - "$work/tone.wav" <<'PY'
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2)
    out.setsampwidth(2)
    out.setframerate(48000)
    out.writeframes(b"".join(struct.pack("<hh", s, s) for s in (
        round(16384 * math.sin(2 * math.pi * 1000 * n / 48000)) for n in range(9 * 48000))))
PY

rigctl_cat() { rigctl -m 2 -r "127.0.0.1:$rig_cat_port" "$@" >/dev/null; }
for round in $(seq "$rounds"); do
  echo "round $round:"
  start=$(rig_now)
  pw-play --target velmorasdr_dax_tx "$work/tone.wav" &
  player=$!
  sleep 1
  keyed=$(rig_now)
  rigctl_cat T 3
  echo "  rigctl T 3 ran $(echo "($(rig_now) - $keyed) * 1000 / 1" | bc) ms"
  unkeyed=$(echo "$keyed + 5" | bc)
  rig_sleep_until "$unkeyed"
  rigctl_cat T 0
  wait "$player"
  sleep 1
  # The radio's lines since the round began: the four commands, and channel 1's transmit packets
  # (stream 0x21000001, the second word of the VITA header), with their lengths: a 28-byte header,
  # then 8 bytes a frame (two floats).
  awk -v since="$start" -v keyed="$keyed" -v unkeyed="$unkeyed" '
    $1 < since { next }
    / <- c[0-9]+\|(transmit set dax=[01]|xmit [01])$/ {
      command = $0; sub(/^.*\|/, "", command)
      at[command] = $1; order = order (order == "" ? "" : ", ") command; next }
    $2 == "udp" && $0 ~ /bytes: .. .. .. .. 21 00 00 01/ {
      bytes = $5 + 0
      if (!("xmit 1" in at)) { early++; if (!earliest) earliest = $1 }
      else if ("xmit 0" in at) late++
      else { packets++; frames += (bytes - 28) / 8; if (!first) first = $1; last = $1 } }
    END {
      printf "  the radio received, in order: %s\n", order
      printf "  rigctl T 3 to transmit set dax=1: %.0f ms, to xmit 1: %.0f ms\n",
        (at["transmit set dax=1"] - keyed) * 1000, (at["xmit 1"] - keyed) * 1000
      printf "  rigctl T 0 to xmit 0: %.0f ms, to transmit set dax=0: %.0f ms\n",
        (at["xmit 0"] - unkeyed) * 1000, (at["transmit set dax=0"] - unkeyed) * 1000
      printf "  keyed (xmit 1 to xmit 0): %.3f s\n", at["xmit 0"] - at["xmit 1"]
      printf "  DAX packets while keyed: %d carrying %.3f s of audio, the first %.0f ms after" \
        " xmit 1, the last %.0f ms before xmit 0 (span %.3f s); before xmit 1: %d, after" \
        " xmit 0: %d\n",
        packets, frames / 24000, (first - at["xmit 1"]) * 1000, (at["xmit 0"] - last) * 1000,
        last - first, early, late
      if (early) printf "  the earliest %.0f ms before xmit 1\n", (at["xmit 1"] - earliest) * 1000 }' \
    "$work/radio.txt"
done
