#!/usr/bin/env bash
# The whole program as an operator runs it, against the simulated radio on a network of their own
# and an Xvfb screen: the program opens the radio it last used, which gives it four panadapters
# with their waterfalls (1920 pixels wide) and streams 25 frames a second to each. Reports, for
# one run:
# - event_loop_s: launch to the event loop's first task ("applicationDidFinishLaunching" logged);
# - at_event_loop: when that is logged, the shared libraries mapped, rss_mb and the main thread's
#   CPU in ms (main_cpu_ms);
# - first_spectrum_s: launch to the first spectrum taken ("fftFrame: first fft" logged);
# - cpu_percent: the program's CPU (user + system, all threads, from /proc) over the measured
#   seconds, in percent of one core, and the threads that used most of it;
# - rss_mb and the shared libraries mapped at the end.
# Usage: whole_program.sh <build folder> [measured seconds, default 60] [frames a second, 25]
#        [panadapters, 4]
# Extra program environment: VM_PROGRAM_ENV="NAME=value ..." (for example a JACK server's).
# VM_PERF=<file>: a perf profile of the measured seconds (VM_PERF_OPTIONS: more perf options).
# VM_PROGRAM=<path>: another build of the program (to compare two in the same conditions).
# VM_KEEP=1: the work folder (logs, the radio's transcript) is kept and named.
# VM_OFFSCREEN=1: the program on Qt's offscreen platform (no X server; windows at their default
# sizes, no pointer).
# VM_POINTER=1: on the X server, the pointer moved into the middle of the first panadapter and
# held there (the readouts of that pan and its waterfall drawn all along).
# VM_AUDIO=1: remote audio on as well, through a JACK server of the run's own (dummy driver, in a
# private /dev/shm): the radio sends stereo Opus receive audio in real time, the program plays it
# and sends its microphone.
set -euo pipefail
build="$(cd "$1" && pwd)"
seconds="${2:-60}"
fps="${3:-25}"
pans="${4:-4}"
for tool in Xvfb xdotool unshare ip; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done

work="$(mktemp -d)"
[ -n "${VM_KEEP:-}" ] && echo "work folder: $work" || trap 'rm -rf "$work"' EXIT
home="$work/home"
mkdir -p "$home/.config/velmoraSDR" "$work/run"
chmod 700 "$work/run"
cat >"$home/.config/velmoraSDR/preferences.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>check_for_updates</key><integer>0</integer>
<key>dororadio_radio_name</key><string>SimRadio</string>
$([ -n "${VM_AUDIO:-}" ] && echo '<key>remote_audio</key><integer>1</integer>
<key>audio_out_device_01</key><string>system</string>
<key>audio_input_device_01</key><string>system</string>')
</dict></plist>
PLIST

cat >"$work/inside.sh" <<'INSIDE'
set -euo pipefail
build="$1" work="$2" seconds="$3" fps="$4" pans="$5"
ip link set lo up
audioProgramEnv=() radioAudio=()
# Everything this run starts ends with it, whichever way it ends.
started=()
# One at a time, the program first: a JACK client whose server has gone waits minutes to close its
# streams, so the server ends after the program.
finish() {
  local p
  for p in "${started[@]}"; do
    kill "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
}
trap finish EXIT
if [ -n "${VM_AUDIO:-}" ]; then
  mount -t tmpfs -o mode=1777 bench-shm /dev/shm
  jackd -n velmora-bench -d dummy -r 48000 -p 480 >"$work/jackd.txt" 2>&1 &
  started+=($!)
  jack_wait -w -s velmora-bench -t 30 >/dev/null || { echo "jackd did not start"; exit 1; }
  audioProgramEnv=(JACK_DEFAULT_SERVER=velmora-bench)
  radioAudio=(--audio-bursts 0)
fi
if [ -n "${VM_OFFSCREEN:-}" ]; then
  export DISPLAY= QT_QPA_PLATFORM=offscreen
else
  exec 3< <(Xvfb -displayfd 4 -screen 0 3840x2160x24 -nolisten tcp 4>&1 >/dev/null 2>&1)
  started+=($!)
  read -r -t 30 display <&3 || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$display"
fi
"$build/tests/support/simradio" --slice 14.1 --pans "$pans" --fps "$fps" "${radioAudio[@]}" >"$work/radio.txt" 2>&1 &
radio=$!
started+=("$radio")
ticks=$(getconf CLK_TCK)
start=$(date +%s.%N)
env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/run" DISPLAY="$DISPLAY" ${QT_QPA_PLATFORM:+QT_QPA_PLATFORM=$QT_QPA_PLATFORM} \
  "${audioProgramEnv[@]}" ${VM_PROGRAM_ENV:-} \
  "${VM_PROGRAM:-$build/src/app/velmorasdr}" >"$work/app.txt" 2>&1 &
app=$!
started=("$app" "${started[@]}")
logs() { cat "$work"/home/Documents/velmoraSDR_Files/debug_log_files/*.txt 2>/dev/null || true; }
stamp() {  # seconds from launch to the first log line holding $1
  local line
  line="$(logs | grep -m1 -F "$1" || true)"
  [ -n "$line" ] || { echo "none"; return; }
  echo "$(date -d "${line:0:23}" +%s.%N) - $start" | bc
}
# What the start cost, read as soon as the event loop's first task is logged: the shared
# libraries mapped, the resident memory and the main thread's CPU time (from its schedstat).
for _ in $(seq 3000); do
  logs | grep -qF 'applicationDidFinishLaunching' && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.01
done
startLibraries=$(awk '$6 ~ /\.so/ {print $6}' "/proc/$app/maps" 2>/dev/null | sort -u | wc -l)
startRss=$(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$app/status" 2>/dev/null || echo none)
startCpu=$(awk '{printf "%.0f", $1 / 1e6}' "/proc/$app/task/$app/schedstat" 2>/dev/null || echo none)
[ -n "${VM_KEEP:-}" ] && cp "/proc/$app/maps" "$work/maps-at-event-loop.txt" 2>/dev/null
for _ in $(seq 600); do
  logs | grep -qF 'fftFrame: first fft' && break
  kill -0 "$app" 2>/dev/null || { echo "velmorasdr ended"; cat "$work/app.txt"; exit 1; }
  sleep 0.1
done
echo "event_loop_s $(stamp 'applicationDidFinishLaunching')"
echo "at_event_loop libraries $startLibraries rss_mb $startRss main_cpu_ms $startCpu"
echo "first_spectrum_s $(stamp 'fftFrame: first fft')"
# Every panadapter window (the program's windows at least 1000 pixels wide) 1920 pixels wide.
panWindows() {
  for id in $(xdotool search --onlyvisible --name '^velmoraSDR' 2>/dev/null); do
    width="$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {split($2, g, "x"); print g[1]}')"
    [ "${width:-0}" -ge 1000 ] && echo "$id"
  done
}
for _ in $(seq 100); do
  [ -n "${VM_OFFSCREEN:-}" ] || [ "$(panWindows | wc -l)" -ge "$pans" ] && break
  sleep 0.1
done
# Each window whose size changes tells the radio its pan's new size once the resize has settled:
# the measure starts when the radio has a size from as many pans as windows changed.
mark=$(wc -l <"$work/radio.txt")
resized=0
for id in $([ -n "${VM_OFFSCREEN:-}" ] || panWindows); do
  [ "$(xdotool getwindowgeometry "$id" | awk '/Geometry/ {print $2}')" = 1920x1000 ] && continue
  xdotool windowsize "$id" 1920 1000
  resized=$((resized + 1))
done
newSizes() {  # pans whose size reached the radio after the resize
  tail -n +"$((mark + 1))" "$work/radio.txt" | grep -o 'display panafall set [^ ]* xpixels=' |
    sort -u | wc -l
}
for _ in $(seq 300); do
  [ "$(newSizes)" -ge "$resized" ] && break
  sleep 0.1
done
[ "$(newSizes)" -ge "$resized" ] ||
  { echo "the radio was told the size of $(newSizes) of the $resized panadapters resized"; exit 1; }
if [ -n "${VM_POINTER:-}" ]; then  # into the first pan (at the top of its window), then still
  first="$(panWindows | sed -n 1p)"
  read -r x y < <(xdotool getwindowgeometry "$first" |
    awk '/Position/ {split($2, p, ","); print p[1] + 960, p[2] + 150}')
  xdotool mousemove "$x" "$y" && sleep 0.2 && xdotool mousemove "$((x + 7))" "$y"
fi
cpu() {  # the process's user + system ticks
  awk '{print $14 + $15}' "/proc/$app/stat"
}
threads() {  # ticks, name and times put to sleep of every thread, the main thread named "main"
  for t in /proc/"$app"/task/*; do
    name="$(cat "$t/comm")"
    [ "${t##*/}" = "$app" ] && name=main
    echo "$(awk '{print $14 + $15}' "$t/stat") $name \
      $(awk '/voluntary_ctxt_switches/ {n += $2} END {print n}' "$t/status")"
  done
}
threads >"$work/threads.0"
before=$(cpu)
if [ -n "${VM_PERF:-}" ]; then  # a profile of the measured seconds into the file named
  perf record -F 499 ${VM_PERF_OPTIONS:-} -p "$app" -o "$VM_PERF" -- sleep "$seconds" 2>/dev/null
else
  sleep "$seconds"
fi
after=$(cpu)
threads >"$work/threads.1"
echo "cpu_percent $(echo "scale=1; 100 * ($after - $before) / $ticks / $seconds" | bc)"
echo "threads (percent of one core, summed by name):"
join -1 2 -2 2 <(awk '{a[$2]+=$1} END {for (n in a) print a[n], n}' "$work/threads.0" | sort -k2) \
  <(awk '{a[$2]+=$1} END {for (n in a) print a[n], n}' "$work/threads.1" | sort -k2) |
  awk -v t="$ticks" -v s="$seconds" '{printf "  %6.2f %s\n", 100 * ($3 - $2) / t / s, $1}' |
  sort -rn | head -8
echo "wake-ups a second (context switches, summed by name):"
join -1 2 -2 2 <(awk '{a[$2]+=$3} END {for (n in a) print a[n], n}' "$work/threads.0" | sort -k2) \
  <(awk '{a[$2]+=$3} END {for (n in a) print a[n], n}' "$work/threads.1" | sort -k2) |
  awk -v s="$seconds" '{printf "  %7.0f %s\n", ($3 - $2) / s, $1}' | sort -rn | head -4
echo "rss_mb $(awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$app/status")"
echo "libraries $(awk '$6 ~ /\.so/ {print $6}' "/proc/$app/maps" | sort -u | wc -l)"
if [ -n "${VM_KEEP:-}" ]; then  # where the memory is: resident kB by mapping
  awk '/^[0-9a-f]+-[0-9a-f]+ / {name = $6 == "" ? "[anonymous]" : $6}
       /^Rss:/ {rss[name] += $2}
       END {for (n in rss) print rss[n], n}' "/proc/$app/smaps" | sort -rn | head -25 >"$work/rss.txt"
fi
echo "sizes the program gave its panadapters: $(grep -o 'display panafall set [^ ]* xpixels=[0-9]* ypixels=[0-9]*' "$work/radio.txt" | tail -n "$pans" | sed 's/display panafall set //' | tr '\n' ' ')"
INSIDE
namespaces=(--net)
[ -n "${VM_AUDIO:-}" ] && namespaces+=(--mount --ipc --propagation private)
VM_AUDIO="${VM_AUDIO:-}" VM_OFFSCREEN="${VM_OFFSCREEN:-}" VM_POINTER="${VM_POINTER:-}" unshare "${namespaces[@]}" bash "$work/inside.sh" "$build" "$work" "$seconds" "$fps" "$pans"
