#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks (extra arguments go to the
# benchmark program, e.g. --benchmark_filter=EngineFrame). The drawing benchmarks need a
# display: without one (DISPLAY unset) a virtual X server is started for them.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target dovrenna_bench
source scripts/virtual-display.sh
start_virtual_display
build/release/bench/dovrenna_bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
