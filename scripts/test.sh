#!/usr/bin/env bash
# Builds the debug configuration and runs every test, after installing what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

# At most as many jobs as cores, and never more than 8 (each test program is quick).
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake --preset debug
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"
