#!/usr/bin/env bash
# Fuzzes one parser for a while with libFuzzer under the address and undefined-behaviour
# sanitizers, on a working copy of its seed corpus:
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
# TARGET is one of the fuzz targets of tests/fuzz (scene, prefs, remote_settings, profile,
# script, catalogue). The targets are built with clang in build/fuzz. The working corpus,
# build/fuzz/corpus/TARGET, starts from tests/fuzz/corpus/TARGET and keeps what earlier runs
# added; inputs that crash go to build/fuzz/findings/TARGET. Prints the executions per second
# and in total, and exits 1 when the run found a crash.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(scene prefs remote_settings profile script catalogue)
if [ $# -lt 2 ] || [[ ! " ${targets[*]} " == *" $1 "* ]] || ! [[ $2 =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]" >&2
  echo "  TARGET: ${targets[*]}" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2

scripts/setup-debian.sh fuzz

build=build/fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
  CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOVRENNA_FUZZ=ON \
    -DDOVRENNA_WINDOW=OFF -DDOVRENNA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
fi
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${target}_fuzz"

corpus=$build/corpus/$target findings=$build/findings/$target
mkdir -p "$corpus" "$findings"
cp -n tests/fuzz/corpus/"$target"/* "$corpus"/
log=$build/fuzz-$target.log
before=$(find "$findings" -type f | wc -l)
# A refused input must be refused quickly and in little memory: a slow one or a large
# allocation counts as a finding too. A scene input builds its objects twice (the check and
# the load) and plays frames: one that reaches the loader's cap of 10,000 objects takes
# several seconds under the sanitizers, so the scene target gets longer.
timeout=10
if [ "$target" = scene ]; then timeout=30; fi
status=0
UBSAN_OPTIONS=print_stacktrace=1 "$build/tests/fuzz/${target}_fuzz" \
  -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -print_final_stats=1 -artifact_prefix="$findings/" "$@" "$corpus" 2>&1 | tee "$log" ||
  status=$?

stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
runs=$(stat number_of_executed_units) rate=$(stat average_exec_per_sec)
found=$(($(find "$findings" -type f | wc -l) - before))
echo "fuzz.sh: $target: ${runs:-0} executions in $seconds s (${rate:-0} a second)," \
  "$found new findings in $findings"
exit $((status != 0))
