#!/usr/bin/env bash
# The program ended as a desktop session ends it. Each run has a network namespace of its own with
# its own session bus, PipeWire and WirePlumber, Xvfb and openbox, and the simulated radio
# streaming its panadapter (25 frames a second) with slice A on DAX channel 1, which pw-record
# records from the program's "velmoraSDR DAX 1" while the program runs.
# - logout [runs, default 100]: the operator opens the memory window 0 to 2 s after the recording
#   started, and about 1 s later (0.8 to 1.2 s) SIGTERM goes to the program, PipeWire,
#   WirePlumber, openbox and Xvfb at once. Prints each run's end (the exit status, or the signal
#   that ended the program, an assertion or an uncaught exception it printed, the X library's own
#   fatal-error text) and whether the preferences file the next start reads has the memory window
#   open, and the totals.
# - xkill [runs, default 50]: the same, but only the X server is killed (-9).
# - settings [runs of each end, default 10]: the operator changes four things (the main window
#   moved, the tune button's mode chosen, the memory window opened, slice A tuned to 14.205 MHz,
#   keyed and let go through the CAT server, which enters the frequency into the 20 m band stack)
#   and 3 s later the program ends by kill -9, by the end of its X server, or by the logout above.
#   The next start, on a new desktop with the same radio, must have all four: the main window where
#   it was moved, the tune mode chosen, the memory window open and 14.205 MHz in the 20 m stack.
#   Prints each run and the totals of each end. (The tune mode's pop-up is clicked where it stands
#   in the main window at its first size, at 486,40 from the window's corner.)
# Usage: session_ends.sh <build folder> logout|xkill|settings [runs]
# VM_KEEP=1: the work folders (logs, the radio's transcript, the recordings) are kept and named.
set -euo pipefail
build="$(cd "$1" && pwd)"
mode="${2:-logout}"
case "$mode" in
  logout) runs="${3:-100}" ;;
  xkill) runs="${3:-50}" ;;
  settings) runs="${3:-10}" ;;
  *) echo "usage: $0 <build folder> logout|xkill|settings [runs]"; exit 2 ;;
esac
[ "$(id -u)" = 0 ] || { echo "needs root (a network namespace per run)"; exit 1; }
for tool in Xvfb openbox xdotool pipewire wireplumber pw-record pw-cli dbus-daemon rigctl \
  plistutil unshare ip timeout; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done

# One run in a namespace of its own: inside.sh <build> <work> <mode> <end> writes its result
# ("ended <how>" or "kept <what>") to <work>/result.
inside="$(mktemp)"
trap 'rm -f "$inside"' EXIT
cat >"$inside" <<'INSIDE'
set -uo pipefail
build="$1" work="$2" mode="$3" end="$4"
ip link set lo up
started=()
finish() {
  local p
  for p in "${started[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -f "$work/bus.pid" ] && kill "$(cat "$work/bus.pid")" 2>/dev/null || true
}
trap finish EXIT
result() { echo "$*" >"$work/result"; }
# waitFor <seconds> <command...>: true once the command succeeds.
waitFor() {
  local limit=$(($1 * 10)); shift
  for _ in $(seq "$limit"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# The desktop: a session bus, PipeWire with WirePlumber, Xvfb with openbox.
desktop() {
  local run="$work/run$1"
  mkdir -p -m 700 "$run" "$work/state"
  export XDG_RUNTIME_DIR="$run" XDG_STATE_HOME="$work/state"
  unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PULSE_SERVER
  dbus-daemon --session --fork --print-pid=1 --address="unix:path=$run/bus" --nopidfile \
    >"$work/bus.pid"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$run/bus"
  pipewire >>"$work/pipewire.log" 2>&1 &
  pw=$!; started+=("$pw")
  waitFor 20 pw-cli info 0 || { result "no pipewire"; exit 1; }
  wireplumber >>"$work/wireplumber.log" 2>&1 &
  wp=$!; started+=("$wp")
  waitFor 20 sh -c 'pw-cli ls Metadata | grep -q "metadata.name = \"default\""' ||
    { result "no wireplumber"; exit 1; }
  exec 3< <(Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>&1 >/dev/null 2>&1)
  xvfb=$!; started+=("$xvfb")
  read -r -t 30 display <&3 || { result "no Xvfb"; exit 1; }
  export DISPLAY=":$display"
  openbox >>"$work/openbox.log" 2>&1 &
  ob=$!; started+=("$ob")
  # Ready once it manages a window (one mapped while it still starts may stay unmapped for good):
  # a probe shown again until the manager has given it WM_STATE.
  local managed=""
  for _ in $(seq 40); do
    xmessage -name velmora-probe probe >/dev/null 2>&1 &
    local probe=$!
    waitFor 1 sh -c 'xprop -name velmora-probe WM_STATE | grep -q "window state"' && managed=1
    kill "$probe" 2>/dev/null; wait "$probe" 2>/dev/null
    [ -n "$managed" ] && break
  done
  [ -n "$managed" ] || { result "no openbox"; exit 1; }
}
program() {
  env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" DISPLAY="$DISPLAY" \
    DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" \
    "$build/src/app/velmorasdr" >>"$work/app$1.txt" 2>&1 &
  app=$!; started+=("$app")
}
logs() { cat "$work"/home/Documents/velmoraSDR_Files/debug_log_files/*.txt 2>/dev/null; }
logCount() { logs | grep -cF "$1" || true; }
mainWindow() {
  xdotool search --onlyvisible --name '^velmoraSDR($| .*Panadapter 1$)' 2>/dev/null | head -1
}
hasMainWindow() { [ -n "$(mainWindow)" ]; }
position() { xdotool getwindowgeometry "$1" | awk '/Position/ {print $2}'; }

"$build/tests/support/simradio" --slice 14.1 --fps 25 --dax 1 >"$work/radio.txt" 2>&1 &
started+=($!)
desktop 1
program 1
waitFor 60 sh -c "ls '$work'/home/Documents/velmoraSDR_Files/debug_log_files/*.txt" ||
  { result "no debug log"; exit 1; }
waitFor 60 sh -c 'pw-cli ls Node | grep -q "node.name = \"velmorasdr_dax_rx_1\""' ||
  { result "no DAX 1 device"; exit 1; }
pw-record --target velmorasdr_dax_rx_1 "$work/dax1.wav" >"$work/pw-record.txt" 2>&1 &
started+=($!)
waitFor 20 test -s "$work/dax1.wav" || { result "nothing recorded from DAX 1"; exit 1; }

if [ "$mode" = settings ]; then
  waitFor 30 hasMainWindow || { result "no main window"; exit 1; }
  id="$(mainWindow)"
  xdotool windowactivate --sync "$id"
  xdotool windowmove --sync "$id" 260 140
  moved="$(position "$id")"
  # The tune button's other mode chosen from its pop-up, and the memory window opened.
  xdotool mousemove --window "$id" --sync 486 40 click 1
  sleep 0.5
  xdotool key Down Return
  xdotool windowactivate --sync "$id" key --clearmodifiers ctrl+shift+m
  waitFor 20 xdotool search --onlyvisible --name '^Memories$' ||
    { result "the memory window did not open"; exit 1; }
  # Slice A tuned and keyed through the CAT server, as a logger does.
  waitFor 30 rigctl -m 2 -r 127.0.0.1:4532 f || { result "no CAT server"; exit 1; }
  rigctl -m 2 -r 127.0.0.1:4532 F 14205000 T 1 >"$work/rigctl.txt" 2>&1
  rigctl -m 2 -r 127.0.0.1:4532 T 0 >>"$work/rigctl.txt" 2>&1
  waitFor 10 grep -q 'xmit 0' "$work/radio.txt" || { result "the radio was not let go"; exit 1; }
  sleep 3
else
  sleep "$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", rand() * 2 }')"
  waitFor 30 hasMainWindow || { result "no main window"; exit 1; }
  xdotool windowactivate --sync "$(mainWindow)" key --clearmodifiers ctrl+shift+m
  waitFor 20 xdotool search --onlyvisible --name '^Memories$' ||
    { result "the memory window did not open"; exit 1; }
  sleep "$(awk -v seed="$RANDOM" 'BEGIN { srand(seed); printf "%.2f", 0.8 + rand() * 0.4 }')"
fi

case "$end" in
  kill9) kill -KILL "$app" ;;
  xserver) kill -TERM "$xvfb" ;;
  logout) kill -TERM "$app" "$pw" "$wp" "$ob" "$xvfb" ;;
  xkill) kill -KILL "$xvfb" ;;
esac
wait "$app"
status=$?
crash="$(cat "$work/app1.txt" <(logs) |
  grep -m1 -E 'Assertion|terminate called|LockCheck|AddressSanitizer|XIO: |X connection to' ||
  true)"
if [ "$end" != kill9 ] && [ "$status" -gt 128 ]; then
  result "ended by signal $((status - 128)) $crash"
  exit 0
fi
if [ -n "$crash" ]; then
  result "ended with status $status: $crash"
  exit 0
fi
if [ "$mode" != settings ]; then
  # What the next start reads.
  if plistutil -i "$work/home/.config/velmoraSDR/preferences.plist" -f xml |
    grep -A1 '<key>memory_window_visible</key>' | grep -q '<true/>'; then
    result "ended with status $status, memory window kept"
  else
    result "ended with status $status, memory window LOST"
  fi
  exit 0
fi

# The next start on a new desktop.
for p in "$app" "$pw" "$wp" "$ob" "$xvfb"; do kill -KILL "$p" 2>/dev/null || true; done
kill "$(cat "$work/bus.pid")" 2>/dev/null || true
desktop 2
program 2
waitFor 60 sh -c "[ \$(cat '$work'/home/Documents/velmoraSDR_Files/debug_log_files/*.txt |
  grep -c 'startupRadio:radioStartupComplete') -ge 2 ]" || { result "no second session"; exit 1; }
kept=""
waitFor 20 xdotool search --onlyvisible --name '^Memories$' && kept+=" memories"
plistutil -i "$work/home/.config/velmoraSDR/preferences.plist" -f xml |
  grep -A1 '<key>tune_mode</key>' | grep -q 'Manual Tune' && kept+=" tune_mode"
waitFor 30 hasMainWindow
id="$(mainWindow)"
[ -n "$id" ] && [ "$(position "$id")" = "$moved" ] && kept+=" window"
plistutil -i "$work/home/Documents/velmoraSDR_Files/data_files/band_stack.plist_002" -f xml |
  grep -q '<string>14.205</string>' && kept+=" band_stack"
result "kept$kept (status $status)"
INSIDE

ends=("$mode")
[ "$mode" = settings ] && ends=(kill9 xserver logout)
for end in "${ends[@]}"; do
  declare -A tally=()
  for n in $(seq "$runs"); do
    work="$(mktemp -d)"
    mkdir -p "$work/home/.config/velmoraSDR"
    cat >"$work/home/.config/velmoraSDR/preferences.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>check_for_updates</key><integer>0</integer>
<key>dororadio_radio_name</key><string>SimRadio</string>
<key>dax_devices</key><true/>
<key>cat_server</key><true/>
</dict></plist>
PLIST
    timeout 300 unshare --net bash "$inside" "$build" "$work" "$mode" "$end" || true
    outcome="$(cat "$work/result" 2>/dev/null || echo "no result")"
    echo "$end run $n: $outcome${VM_KEEP:+ ($work)}"
    key="${outcome%% (*}"
    tally["$key"]=$((${tally["$key"]:-0} + 1))
    [ -n "${VM_KEEP:-}" ] || rm -rf "$work"
  done
  echo "== $end: $runs runs"
  for key in "${!tally[@]}"; do echo "   ${tally[$key]} x $key"; done
  unset tally
done
