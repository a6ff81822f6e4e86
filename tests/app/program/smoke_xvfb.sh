#!/usr/bin/env bash
# Starts velmorasdr as a user would, on a real X server (Xvfb, started here), waits until its
# launch is complete and saves a picture of the whole screen with the main window on it.
# Usage: smoke_xvfb.sh <velmorasdr> <screenshot folder>
set -euo pipefail
program="$1"
shots="$2"
mkdir -p "$shots"
for tool in Xvfb import xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done

work="$(mktemp -d)"
cleanup() {
  local status=$?
  for pid in ${app:-} ${xvfb:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# wait_for <what> <seconds> <command...>: runs the command every tenth of a second until it
# succeeds, or says what it waited for and fails once <seconds> have passed (a loaded machine
# may need tens of seconds; the wait ends as soon as the command succeeds).
wait_for() {
  local what="$1" seconds="$2"
  shift 2
  local deadline=$(($(date +%s) + seconds))
  until "$@"; do
    if [ -n "${app:-}" ] && ! kill -0 "$app" 2>/dev/null; then
      echo "velmorasdr ended while waiting for $what"
      log
      return 1
    fi
    if [ "$(date +%s)" -ge "$deadline" ]; then
      echo "gave up after $seconds s waiting for $what"
      return 1
    fi
    sleep 0.1
  done
}
log() { cat "$work"/home/Documents/velmoraSDR_Files/debug_log_files/*.txt 2>/dev/null || true; }

# A server on the first free display number, at the size of a small laptop screen.
exec 3<> "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
display_written() { display="$(head -n1 "$work/displayfd" 2>/dev/null || true)"; [ -n "$display" ]; }
wait_for "Xvfb to say which display it took" 60 display_written || { cat "$work/xvfb.log"; exit 1; }

mkdir -p "$work/home/.config/velmoraSDR" "$work/run"
chmod 700 "$work/run"
# The launch does not look for a newer release: the test stays on this machine.
cat >"$work/home/.config/velmoraSDR/preferences.plist" <<'PLIST'
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>check_for_updates</key><integer>0</integer></dict></plist>
PLIST
env -u DBUS_SESSION_BUS_ADDRESS -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY \
  HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" \
  DISPLAY=":$display" "$program" &
app=$!
started=$(date +%s%N)

launched() { log | grep -q "openDoroSDR:Open"; }
wait_for "the launch to complete (\"openDoroSDR:Open\" in the debug log)" 60 launched || { log; exit 1; }
echo "launch complete after $(( ($(date +%s%N) - started) / 1000000 )) ms"
main_window() {
  window="$(DISPLAY=":$display" xdotool search --onlyvisible --pid "$app" --name "velmoraSDR" \
    2>/dev/null | head -n1)"
  [ -n "$window" ]
}
wait_for "the main window to be shown" 60 main_window || exit 1
DISPLAY=":$display" import -window root "$shots/app_on_xvfb.png"
[ -s "$shots/app_on_xvfb.png" ] || { echo "no screenshot"; exit 1; }
log | grep -q "stderr redirected to" || { echo "no debug log"; exit 1; }

# Ctrl+Q in the main window, typed through the X server's test extension.
DISPLAY=":$display" timeout 60 xdotool windowfocus --sync "$window" key ctrl+q ||
  { echo "the main window did not take the focus within 60 s"; exit 1; }
asked=$(date +%s%N)
quitting="$app"
ended() { ! kill -0 "$quitting" 2>/dev/null; }
app=""  # its end is what is waited for now
wait_for "velmorasdr to end after Ctrl+Q" 60 ended || { log; app="$quitting"; exit 1; }
wait "$quitting" && status=0 || status=$?
echo "ended with status $status, $(( ($(date +%s%N) - asked) / 1000000 )) ms after Ctrl+Q"
[ "$status" -eq 0 ] || { log; exit 1; }
echo "2 passed, 0 failed"
