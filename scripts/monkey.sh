#!/usr/bin/env bash
# Monkey play: for each seed, a child's random hands on every scene for SECONDS of game time
# (default 10,000) on a fresh data folder, then the whole autoplay on that same folder, then
# the family audit of every launch the folder kept. Fails when any fails for any seed: a
# crash, a sanitizer report, a frozen game, an autoplay that no longer completes or a family
# rule broken in any launch.
#
#   scripts/monkey.sh [SEED...] [SECONDS]
#
# With one argument it is a seed; with more, the last is SECONDS. No seed: seeds 1, 2 and 3.
# MONKEY_BUILD picks the build: release (default) or asan (the address and undefined-behaviour
# sanitizers), configured from its preset in build/MONKEY_BUILD; MONKEY_BUILD_DIR names a
# build folder of your own instead (configured like the preset when it is new). Each seed's
# data folder, with its event log, stays in BUILD_DIR/monkey/seed-SEED. JOBS: build jobs
# (default: the number of cores).
set -euo pipefail
cd "$(dirname "$0")/.."

seeds=(1 2 3)
seconds=10000
if [ $# -eq 1 ]; then
  seeds=("$1")
elif [ $# -gt 1 ]; then
  seeds=("${@:1:$#-1}")
  seconds=${!#}
fi
for value in "${seeds[@]}" "$seconds"; do
  if ! [[ $value =~ ^[0-9]+$ ]]; then
    echo "usage: scripts/monkey.sh [SEED...] [SECONDS]   (whole numbers)" >&2
    exit 2
  fi
done

preset=${MONKEY_BUILD:-release}
case $preset in
  release | asan) ;;
  *)
    echo "monkey.sh: MONKEY_BUILD is release or asan, not $preset" >&2
    exit 2
    ;;
esac
build=${MONKEY_BUILD_DIR:-build/$preset}

jobs=${JOBS:-$(nproc)}
scripts/setup-debian.sh
if [ -n "${MONKEY_BUILD_DIR:-}" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    flags=()
    if [ "$preset" = asan ]; then
      flags=(-DCMAKE_BUILD_TYPE=Debug -DDOVRENNA_BENCH=OFF
        "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer")
    else
      flags=(-DCMAKE_BUILD_TYPE=Release)
    fi
    cmake -S . -B "$build" -G Ninja "${flags[@]}"
  fi
  cmake --build "$build" -j "$jobs" --target dovrenna
else
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs" --target dovrenna
fi

# A sanitizer report ends the program with an error, which fails the seed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=()
for seed in "${seeds[@]}"; do
  data=$build/monkey/seed-$seed
  rm -rf "$data"
  echo "monkey.sh: seed $seed, $seconds game seconds, data folder $data"
  start=$SECONDS
  if ! "$build/dovrenna" --headless --monkey "$seed" --seconds "$seconds" --data-dir "$data"; then
    echo "monkey.sh: seed $seed: the monkey play failed" >&2
    failed+=("$seed")
    continue
  fi
  played=$((SECONDS - start))
  if ! "$build/dovrenna" --headless --autoplay --data-dir "$data"; then
    echo "monkey.sh: seed $seed: the autoplay after the monkey failed" >&2
    failed+=("$seed")
    continue
  fi
  if ! "$build/dovrenna" --audit "$data"; then
    echo "monkey.sh: seed $seed: a launch broke a family rule (the audit above)" >&2
    failed+=("$seed")
    continue
  fi
  echo "monkey.sh: seed $seed: passed (monkey ${played} s, autoplay $((SECONDS - start - played)) s real time, every launch audited)"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "monkey.sh: failed for seeds ${failed[*]} of ${seeds[*]}" >&2
  exit 1
fi
echo "monkey.sh: seeds ${seeds[*]}: $seconds game seconds each and the autoplay after it, all passed"
