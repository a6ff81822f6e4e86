#!/usr/bin/env bash
# gpredict (2.3) tracking a satellite pass through the program's CAT server, as a full-duplex rig,
# once for each of its four pairings of the uplink and downlink VFOs, and its manual PTT (the
# space bar, with the rig as "FT817/857/897 (manual)"). Everything runs in a network namespace of
# its own: the simulated radio with slices A (29.425 MHz) and B (145.925 MHz, through its 144 MHz
# transverter), the program (cat_rig.sh), a relay that records what gpredict and the CAT server
# say (cat_wire.py), and gpredict on an Xvfb screen of its own with openbox, driven by xdotool.
# Each pairing gets a satellite made for it whose pass culminates overhead in the middle of the
# run: a transponder with its uplink at 145.900-145.950 MHz and its downlink at 29.400-29.450 MHz,
# tuned to its centre ("T"), tracked ("Track") and engaged ("Engage"). Reports, for each pairing:
# - what gpredict sent and what it was answered (split, VFO, settings refused);
# - the downlink settings ("F") and the uplink ones ("I") answered "RPRT 0", how many of them the
#   radio received on the receiving and on the transmitting slice to the hertz (matched in
#   order), how many reached another slice, and the median and worst milliseconds from gpredict's
#   line to the radio;
# - the program's dial at the end (its answers to "f", "i", "s" on another connection), to set
#   beside the last settings gpredict sent, and the slices the radio then has transmitting and
#   active;
# - the errors gpredict logged, and a picture of its Radio Control window (<work>/<pairing>.png).
# Beside gpredict, as other programs on the same radio: a rigctl naming VFOA, then VFOB, every 10 s
# ("rigctl -m 2 V VFOA"), and a logger polling "f", "m" and "s" every second (gpredict_doppler.py
# logger), each on connections of their own; the logger's figures say how often "s" answered
# split 1 (VM_GPREDICT_ALONE=1: gpredict alone).
# The PTT: the space bar pressed, 5 s, pressed again: what gpredict sent from the first press on,
# the radio's "xmit" commands, the program's "t" 3 s after the second press, gpredict's errors
# and a picture (<work>/ptt.png).
# Usage: gpredict_doppler.sh <build folder> [seconds per pairing, default 120]
# VM_GPREDICT_PARTS=pairings or ptt: only those.
# VM_PROGRAM=<path>: another build of the program. VM_KEEP=1: the work folder is kept and named.
set -euo pipefail
if [ -z "${VM_GPREDICT_INSIDE:-}" ]; then
  for tool in gpredict Xvfb openbox xdotool import unshare ip rigctl python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
  VM_MACHINE_NETNS=$(readlink /proc/self/ns/net) VM_GPREDICT_INSIDE=1 exec unshare --net "$0" "$@"
fi
rig_build="$(cd "$1" && pwd)"
seconds="${2:-120}"
here="$(cd "$(dirname "$0")" && pwd)"
rig_work="$(mktemp -d)"
work="$rig_work"
[ -n "${VM_KEEP:-}" ] && echo "work folder: $work"
# shellcheck source=bench/cat_rig.sh
source "$here/cat_rig.sh"
rig_cat_port=4533  # gpredict's 4532 is the relay's
desk=()
company=()
finish() {
  local pid
  stop_company
  rig_finish
  for pid in "${desk[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${VM_KEEP:-}" ] || rm -rf "$work"
}
trap finish EXIT
ip link set lo up

exec 3< <(Xvfb -displayfd 4 -screen 0 1600x1000x24 -nolisten tcp 4>&1 >/dev/null 2>&1)
desk+=($!)
read -r -t 30 display <&3 || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$display"
openbox >"$work/openbox.txt" 2>&1 &
desk+=($!)

# gpredict's configuration in $1: the station, the satellite (its pass culminating overhead at the
# Unix time $2), its transponder, a module with it, and the rig: type $3, uplink VFO $4, downlink
# VFO $5 (1 A, 2 B, 3 Main, 4 Sub).
configure_gpredict() {
  local config="$1/.config/Gpredict"
  mkdir -p "$config/modules" "$config/satdata" "$config/trsp" "$config/hwconf"
  local tle
  mapfile -t tle < <(python3 "$here/gpredict_doppler.py" satellite "$2")
  printf '[Satellite]\nVERSION=1.1\nNAME=BENCHSAT\nNICKNAME=BENCHSAT\nTLE1=%s\nTLE2=%s\n' \
    "${tle[0]}" "${tle[1]}" >"$config/satdata/99901.sat"
  printf '[QTH]\nDESCRIPTION=Under the pass\nLOCATION=Bench\nLAT=45.0\nLON=10.0\nALT=0\n' \
    >"$config/bench.qth"
  printf '[GLOBAL]\nSATELLITES=99901;\nQTHFILE=bench.qth\n' >"$config/modules/bench.mod"
  cat >"$config/trsp/99901.trsp" <<TRSP
[Mode A]
UP_LOW=145900000
UP_HIGH=145950000
DOWN_LOW=29400000
DOWN_HIGH=29450000
INVERT=false
MODE=USB
TRSP
  cat >"$config/hwconf/velmora.rig" <<RIG
[Radio]
Host=127.0.0.1
Port=4532
LO=0
LO_UP=0
Type=$3
PTT=0
Cycle=0
VFO_UP=$4
VFO_DOWN=$5
SIGNAL_AOS=false
SIGNAL_LOS=false
RIG
  printf '[GLOBAL]\nDEFAULT_QTH=bench.qth\nOPEN_MODULES=bench\n' >"$config/gpredict.cfg"
}

window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1; }

# gpredict started with the configuration in $1 and its Radio Control window open at the top left
# of the screen ($radio_x, $radio_y: where xdotool places it).
open_radio_control() {
  HOME="$1" XDG_CONFIG_HOME="$1/.config" gpredict >"$1/gpredict.txt" 2>&1 &
  gpredict_pid=$!
  desk+=("$gpredict_pid")
  rig_wait "gpredict's window" 60 window '^Gpredict: bench$' >/dev/null
  # shellcheck disable=SC2034  # getwindowgeometry --shell sets all six
  local main X Y WIDTH HEIGHT SCREEN WINDOW
  main="$(window '^Gpredict: bench$')"
  eval "$(xdotool getwindowgeometry --shell "$main")"
  # The module's menu (its button at the top right), then its "Radio Control".
  xdotool mousemove $((X + 680)) $((Y + 24)) click 1
  sleep 1
  xdotool mousemove $((X + 753)) $((Y + 194)) click 1
  rig_wait "gpredict's Radio Control" 30 window '^Gpredict Radio Control' >/dev/null
  radio_window="$(window '^Gpredict Radio Control')"
  xdotool windowmove --sync "$radio_window" 0 0
  eval "$(xdotool getwindowgeometry --shell "$radio_window")"
  radio_x=$X radio_y=$Y
}
# A click in the Radio Control window, at a place of its layout (gpredict 2.3's, 889x412).
click() { xdotool mousemove $((radio_x + $1)) $((radio_y + $2)) click 1; sleep 0.5; }
tune_button() { click 179 273; }
track_button() { click 206 234; }
engage_button() { click 695 234; }

# The other programs on the radio: rigctl naming VFOA and VFOB in turn every 10 s, and the logger.
start_company() {
  (
    vfos=(VFOA VFOB)
    for ((n = 0; ; n++)); do
      sleep 10
      vfo="${vfos[n % 2]}"
      echo "$(rig_now) V $vfo: $(rigctl -m 2 -r "127.0.0.1:$rig_cat_port" V "$vfo" 2>&1 &&
        echo done)" &
    done
  ) >"$rig_work/rigctl.txt" &
  company=("$!")
  python3 "$here/gpredict_doppler.py" logger "$rig_cat_port" >"$rig_work/logger.txt" 2>&1 &
  company+=("$!")
}
# The other programs stopped, while the program still serves a rigctl that has started.
stop_company() {
  local pid
  [ "${#company[@]}" -gt 0 ] || return 0
  for pid in "${company[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  company=()
  sleep 5
}

# One run of gpredict against a program and a radio of its own, in $work/$1: the rig of type $2,
# uplink VFO $3, downlink VFO $4, engaged with the pass's culmination $5 seconds ahead.
start_run() {
  rig_work="$work/$1"
  mkdir -p "$rig_work"
  rig_radio --slice 29.425 --slice-b 145.925 --transverter 144
  python3 "$here/cat_wire.py" relay 4532 "$rig_cat_port" >"$rig_work/cat.txt" &
  rig_started=("$!" "${rig_started[@]}")
  rig_program ""
  configure_gpredict "$rig_work/gpredict" $(($(date +%s) + $5)) "$2" "$3" "$4"
  open_radio_control "$rig_work/gpredict"
  tune_button
  track_button
  engage_button
}
# gpredict disengaged (unless $1 is "as-is": it may have disengaged itself) and ended, then the
# program and the radio; what gpredict logged as errors.
end_run() {
  if [ "${1:-}" != as-is ]; then
    engage_button
    sleep 1
  fi
  kill "$gpredict_pid" 2>/dev/null || true
  wait "$gpredict_pid" 2>/dev/null || true
  rig_finish
  grep '|1|' "$rig_work/gpredict/.config/Gpredict/logs/gpredict.log" |
    sed 's/^/  gpredict logged: /' || echo "  gpredict logged no error"
}
# The program's own answers to "f", "i" and "s", on a connection of their own.
dial() {
  exec 5<>"/dev/tcp/127.0.0.1/$rig_cat_port"
  printf 'f\ni\ns\nq\n' >&5
  timeout 5 cat <&5 | tr '\n' ' '
  exec 5<&-
}

pairings=("MAIN up / SUB down:3:4" "SUB up / MAIN down:4:3" "A up / B down:1:2" "B up / A down:2:1")
[ "${VM_GPREDICT_PARTS:-all}" = ptt ] && pairings=()
for pairing in "${pairings[@]}"; do
  IFS=: read -r name up down <<<"$pairing"
  folder="$(echo "$name" | tr -d ' /' | tr '[:upper:]' '[:lower:]')"
  echo "== $name: $seconds s of the pass, its culmination in the middle"
  start_run "$folder" 3 "$up" "$down" $((10 + seconds / 2))
  [ -n "${VM_GPREDICT_ALONE:-}" ] || start_company
  sleep "$seconds"
  stop_company
  import -window "$radio_window" "$work/$folder.png"
  echo "  the program's dial at the end (f, i, s): $(dial)"
  end_run
  if [ -n "${VM_GPREDICT_ALONE:-}" ]; then
    python3 "$here/gpredict_doppler.py" figures "$rig_work/cat.txt" "$rig_work/radio.txt"
  else
    python3 "$here/gpredict_doppler.py" figures "$rig_work/cat.txt" "$rig_work/radio.txt" \
      "$rig_work/logger.txt"
    echo "  rigctl's V runs: $(grep -c 'done$' "$rig_work/rigctl.txt") done, $(grep -vc \
      'done$' "$rig_work/rigctl.txt") failed"
  fi
done

[ "${VM_GPREDICT_PARTS:-all}" = pairings ] && exit 0
echo "== manual PTT (FT817/857/897 (manual)): the space bar, 5 s, the space bar"
start_run ptt 5 0 0 60
sleep 3
xdotool windowfocus --sync "$radio_window"
pressed=$(rig_now)
xdotool key space
sleep 5
xdotool key space
sleep 3
import -window "$radio_window" "$work/ptt.png"
awk -v since="$pressed" '$1 >= since && $3 == ">" && $4 !~ /^[fFiI]$/' "$rig_work/cat.txt" |
  sed 's/^/  gpredict sent: /'
rig_commands "$pressed" | awk -v since="$pressed" '/xmit/ {
    printf "  the radio received %s %.3f s after the first press\n", $2 " " $3, $1 - since }'
echo "  3 s after the second press the program answers \"t\": $(rigctl -m 2 -r \
  "127.0.0.1:$rig_cat_port" t)"
end_run as-is
