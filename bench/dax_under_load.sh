#!/usr/bin/env bash
# The DAX receive path with the benchmark's own PipeWire server, the simulated radio and pw-record
# all pinned to VM_DAX_BENCH_CORES (0,1 by default; on a shared machine give cores of their own,
# e.g. 6,7), the load average printed before and after each figure:
# - FT8 periods at VM_DAX_BENCH_SNR (-16 dB here) decoded without and with `stress-ng --cpu 4
#   --vm 1` on those cores (BM_Ft8UnderLoad/0/0 and /1/0): periods decoded, the worst SNR lost,
#   the feed's skips and short periods;
# - with a third argument "tone", also DAX 1's 1 kHz tone recorded for VM_DAX_BENCH_SECONDS (600)
#   with and without the load (BM_ToneSteps/0/0 and /1/0): phase jumps and 0.25 s windows beyond
#   200 ppm, as pw-record and the benchmark's own real-time capture stream saw them;
# - with "stall" in place of "tone", the tone alone (BM_ToneSteps/0/0/0) and then ten runs of 45 s,
#   each with the server stopped for 80 ms once, each stall on its own, our source's node made
#   before the plain tone source's (BM_ToneSteps/0/1/0); no FT8. A fourth argument "plain-first"
#   makes the plain source's node first (BM_ToneSteps/0/1/1), "both" runs the ten stalls in each
#   order, one after the other, with no tone alone.
# - with "psk31" in its place, the benchmark's PSK31 passes read back by its own receiver, and then
#   VM_DAX_BENCH_PASSES of them (5) received by fldigi from DAX 1 (BM_Psk31Fldigi): each pass's
#   characters sent and decoded, its errors, fldigi's text and the feed's counters; no FT8.
# - with "stalls", the series of ten 80 ms stalls 5 s apart, VM_DAX_BENCH_RUNS runs (3), quiet and
#   beside the load (BM_StallSeries/0/0 and /1/0), with the plain tone source beside ours; a
#   fourth argument "plain-first" makes the plain source's node first (BM_StallSeries/0/1).
# - with "loaded-tone", the ten minutes of the tone beside the load (BM_ToneSteps/1/0/0) alone.
# - with "joins", pw-record, parec and jack_rec joining DAX 1 while three record it and three
#   record the plain source, quiet and beside the load (BM_RecorderJoins/0 and /1); no FT8.
# - with "transmit", VM_DAX_BENCH_PASSES overs of PSK31 sent by fldigi through the DAX transmit
#   device and read at the radio and at the device's monitor (BM_Psk31FldigiTransmit/0 and /1,
#   quiet and beside the load), then the FT8 periods played into it and decoded at the radio
#   (BM_Ft8Transmit), with the transmit counters.
# - with "transmit-tone", VM_DAX_BENCH_ROUNDS rounds (20) of a 5 s tone played into the DAX
#   transmit device at a cycle of 256 and of 1,024 frames, quiet and beside the load
#   (BM_TransmitTone): the frames the sink read against those the radio received.
# VM_DAX_BENCH_MIN_QUANTUM=<frames> gives the server the smallest cycle its graph may run
# ("default.clock.min-quantum" in a drop-in of the benchmark's home), whatever fldigi or another
# client asks for.
# Usage: dax_under_load.sh <build folder> [FT8 periods, default 8]
#        [tone|stall|stalls|loaded-tone|psk31|joins|transmit|transmit-tone]
#        [plain-first|both, with stall; plain-first with stalls]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
periods="${2:-8}"
cores="${VM_DAX_BENCH_CORES:-0,1}"
for tool in taskset stress-ng pw-record parec jt9 ft8sim unshare; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done
if [ "${3:-}" = joins ]; then
  command -v pw-jack >/dev/null || { echo "missing pw-jack (package pipewire-jack)"; exit 1; }
fi
if [ "${3:-}" = psk31 ] || [ "${3:-}" = transmit ]; then
  for tool in fldigi Xvfb parec; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 1; }
  done
fi
case "${3:-}" in
  tone) filters=('BM_Ft8UnderLoad/[01]/0/' 'BM_ToneSteps/[01]/0/0/') ;;
  stall)
    case "${4:-}" in
      plain-first) filters=('BM_ToneSteps/0/0/0/' 'BM_ToneSteps/0/1/1/') ;;
      both) filters=('BM_ToneSteps/0/1/0/' 'BM_ToneSteps/0/1/1/') ;;
      *) filters=('BM_ToneSteps/0/0/0/' 'BM_ToneSteps/0/1/0/') ;;
    esac
    ;;
  psk31) filters=('BM_Psk31SelfDecode' 'BM_Psk31Fldigi/') ;;
  stalls)
    case "${4:-}" in
      plain-first) filters=('BM_StallSeries/0/1/') ;;
      *) filters=('BM_StallSeries/0/0/' 'BM_StallSeries/1/0/') ;;
    esac
    ;;
  loaded-tone) filters=('BM_ToneSteps/1/0/0/') ;;
  joins) filters=('BM_RecorderJoins/0/' 'BM_RecorderJoins/1/') ;;
  transmit) filters=('BM_Psk31FldigiTransmit/0/' 'BM_Psk31FldigiTransmit/1/' 'BM_Ft8Transmit') ;;
  transmit-tone) filters=('BM_TransmitTone/0/' 'BM_TransmitTone/1/') ;;
  *) filters=('BM_Ft8UnderLoad/[01]/0/') ;;
esac
cd "$build/bench"
for filter in "${filters[@]}"; do
  echo "before $filter on cores $cores: $(uptime)"
  VM_DAX_BENCH_SNR="${VM_DAX_BENCH_SNR:--16}" VM_DAX_BENCH_PERIODS="$periods" \
    taskset -c "$cores" "$here/../tests/app/audio/private_pipewire_namespace.sh" \
    ./bench_dax_devices --benchmark_filter="$filter" 2>&1 | grep -v '^[0-9-]* [0-9:.]* '
  echo "after: $(uptime)"
done
