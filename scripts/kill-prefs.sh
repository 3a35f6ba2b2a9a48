#!/usr/bin/env bash
# The long version of the preference store's kill test: a child process saves acknowledged
# values in a loop and is killed with SIGKILL at random moments, ROUNDS times (default 10,000);
# after each kill the file must parse and hold every value whose save was reported done.
#
#   scripts/kill-prefs.sh [ROUNDS] [BUILD_DIR]    (BUILD_DIR default: build/debug)
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-10000}
build=${2:-build/debug}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug
fi
cmake --build "$build" --target engine_tests
DOVRENNA_KILL_ROUNDS=$rounds "$build/tests/engine_tests" \
  --gtest_filter='PrefStoreTest.AProcessKilledAtAnyMomentOfASaveLeavesTheOldOrTheNewContents'
