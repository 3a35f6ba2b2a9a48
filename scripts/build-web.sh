#!/usr/bin/env bash
# Builds the browser version into build/web/site (the page, the program as WebAssembly, its
# packed files and the service worker), after installing what is missing for it
# (scripts/setup-debian.sh web) and building the libraries it links from Debian's sources
# (scripts/web-libs.sh, once). JOBS (default: the cores, at most 8) compile at a time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh web
jobs=${JOBS:-$(nproc)}
if [ "$jobs" -gt 8 ]; then jobs=8; fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
scripts/web-libs.sh -j "$jobs"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
