#!/usr/bin/env bash
# The DAX receive path on two cores shared with `stress-ng --cpu 4 --vm 1` (bench_dax_devices'
# load), the benchmark's own PipeWire server, the simulated radio and pw-record all on them:
# - FT8 periods at VM_DAX_BENCH_SNR (-16 dB here) decoded without and with the load
#   (BM_Ft8UnderLoad/0/0 and /1/0): periods decoded, the worst SNR lost, the feed's skips and
#   short periods;
# - with a third argument "tone", also the 1 kHz tone recorded for VM_DAX_BENCH_SECONDS (600) with
#   and without the load (BM_ToneSteps/0/0 and /1/0): phase jumps and 0.25 s windows beyond 200 ppm,
#   as pw-record and the benchmark's own real-time capture stream saw them.
# Usage: dax_under_load.sh <build folder> [FT8 periods, default 8] [tone]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
periods="${2:-8}"
for tool in taskset stress-ng pw-record jt9 ft8sim unshare; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/deps.sh installs it)"; exit 1; }
done
filter='BM_Ft8UnderLoad/[01]/0/'
if [ "${3:-}" = tone ]; then
  filter="($filter|BM_ToneSteps/[01]/0/)"
fi
cd "$build/bench"
VM_DAX_BENCH_SNR="${VM_DAX_BENCH_SNR:--16}" VM_DAX_BENCH_PERIODS="$periods" \
  taskset -c 0,1 "$here/../tests/app/audio/private_pipewire_namespace.sh" \
  ./bench_dax_devices --benchmark_filter="$filter" 2>&1 | grep -v '^[0-9-]* [0-9:.]* '
