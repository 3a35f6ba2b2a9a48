#!/usr/bin/env bash
# Builds the debug configuration and the browser version, and runs every test, after
# installing what is missing.
# The window tests need a display: without one (DISPLAY unset) a virtual X server is started
# for the run and stopped after it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

# At most as many jobs as cores, and never more than 8 (each test program is quick).
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi

cmake --preset debug
cmake --build --preset debug -j "$jobs"
# The browser version, for its tests in headless Chromium (label web).
JOBS=$jobs scripts/build-web.sh
source scripts/virtual-display.sh
start_virtual_display
ctest --preset debug -j "$jobs"
