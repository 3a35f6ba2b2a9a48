#!/usr/bin/env bash
# Builds the release configuration and plays the game, after installing what is missing.
# The desktop window is not part of this build yet, so for now this runs the game headless
# for ten seconds of game time and prints each scene as it becomes active. Extra arguments
# go to dovrenna.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j "$jobs"
exec build/release/dovrenna --headless --trace --seconds 10 "$@"
