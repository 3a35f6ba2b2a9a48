#!/usr/bin/env bash
# Builds the release configuration and plays the game in its window, after installing what
# is missing. Extra arguments go to dovrenna (e.g. --data-dir DIR, or --headless --trace).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j "$jobs" --target dovrenna
exec build/release/dovrenna "$@"
