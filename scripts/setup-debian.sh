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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "setup-debian.sh: these packages are missing: ${missing[*]}" >&2
  echo "setup-debian.sh: run this script as root (or install sudo) to install them" >&2
  exit 1
fi

echo "setup-debian.sh: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null
