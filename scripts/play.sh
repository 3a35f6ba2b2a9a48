#!/usr/bin/env bash
# Builds the release configuration and plays the game in its window, after installing what
# is missing. Extra arguments go to dovrenna (e.g. --data-dir DIR, or --headless --trace).
# With --web, the browser version instead (below).
set -euo pipefail
cd "$(dirname "$0")/.."

# `play.sh --web`: the browser version instead, built into build/web/site and served on
# http://localhost:8080 (`--web --no-serve` only builds it).
if [ "${1:-}" = --web ]; then
  serve=yes
  if [ "${2:-}" = --no-serve ]; then serve=no; fi
  scripts/build-web.sh
  if [ "$serve" = yes ]; then
    echo "play.sh: Dovrenna in the browser at the address below (Ctrl-C stops the server)"
    exec /usr/bin/python3 app/web/tools/serve.py --port 8080
  fi
  exit 0
fi

scripts/setup-debian.sh

jobs=$(nproc)
cmake --preset release
cmake --build --preset release -j "$jobs" --target dovrenna
exec build/release/dovrenna "$@"
