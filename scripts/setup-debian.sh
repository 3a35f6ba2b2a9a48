#!/usr/bin/env bash
# Installs the Debian 12 packages Dovrenna needs to build, test and play, when any is missing.
# Runs apt-get as root, or through sudo. This list is the one place the packages are named.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libstb-dev libcurl4-openssl-dev zlib1g-dev
  xvfb fonts-noto-color-emoji fonts-dejavu-core
)
# `setup-debian.sh fuzz`: also clang and its fuzzing runtime, for scripts/fuzz.sh.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-14-dev)
fi
# `setup-debian.sh web`: also what the browser version needs: Emscripten, the fonts' cutter,
# the two browsers of its tests (Chromium and Firefox) and their protocols' client, and
# (below) the source packages of the libraries it builds for the browser.
if [ "${1:-}" = web ]; then
  packages+=(emscripten python3-fonttools chromium firefox-esr python3-websocket dpkg-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

root_do() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    echo "setup-debian.sh: run this script as root (or install sudo) to do this: $*" >&2
    exit 1
  fi
}

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-debian.sh: installing ${missing[*]}"
  root_do apt-get update -q </dev/null
  root_do apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
fi

# The browser's libraries are built from Debian's own sources (scripts/web-libs.sh), fetched
# once into build/web-deps/src. Their lists come from the same archive as the machine's
# packages: a deb-src twin of its sources is added when it has none.
if [ "${1:-}" = web ]; then
  sources=(libsdl2 libsdl2-ttf libsdl2-image freetype libpng1.6 zlib)
  folder="$(cd "$(dirname "$0")/.." && pwd)/build/web-deps/src"
  wanted=()
  for s in "${sources[@]}"; do
    found=("$folder/$s"-[0-9]*/)
    [ -d "${found[0]}" ] || wanted+=("$s")
  done
  if [ ${#wanted[@]} -gt 0 ]; then
    if ! apt-get source --print-uris -q zlib >/dev/null 2>&1; then
      listed=/etc/apt/sources.list.d/debian.sources
      if [ -f "$listed" ]; then
        sed 's/^Types: deb$/Types: deb-src/' "$listed" |
          root_do tee /etc/apt/sources.list.d/dovrenna-src.sources >/dev/null
      else
        grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
          root_do tee /etc/apt/sources.list.d/dovrenna-src.list >/dev/null
      fi
      root_do apt-get update -q </dev/null
    fi
    echo "setup-debian.sh: fetching the sources of ${wanted[*]} into $folder"
    mkdir -p "$folder"
    (cd "$folder" && apt-get source -q "${wanted[@]}" </dev/null >/dev/null)
  fi
fi
