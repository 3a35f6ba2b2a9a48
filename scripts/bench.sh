#!/usr/bin/env bash
# Builds the release configuration and runs the benchmarks (extra arguments go to the
# benchmark program, e.g. --benchmark_filter=EngineFrame).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

cmake --preset release
cmake --build --preset release -j "$(nproc)" --target dovrenna_bench
exec build/release/bench/dovrenna_bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
