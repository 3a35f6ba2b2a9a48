#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks (extra arguments go to the
# benchmark program, e.g. --benchmark_filter=EngineFrame). The drawing benchmarks need a
# display: without one (DISPLAY unset) a virtual X server is started for them.
#
# The run is pinned to one core (BENCH_CPU, default 3; empty: not pinned), as the launch
# figures are meant, and the benchmarks' repetitions are interleaved, so that a figure and
# the one it is compared with (the frame and the plain loop, a load at 1,000 and at 32,000
# objects) are measured side by side under the same load of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target dovrenna_bench
source scripts/virtual-display.sh
start_virtual_display
pin=()
cpu=${BENCH_CPU-3}
if [ -n "$cpu" ] && command -v taskset >/dev/null 2>&1; then
  pin=(taskset -c "$cpu")
fi
"${pin[@]}" build/release/bench/dovrenna_bench --benchmark_repetitions=5 \
  --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true "$@"
