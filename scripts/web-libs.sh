#!/usr/bin/env bash
# Builds the libraries the browser version links (SDL2, SDL2_ttf, SDL2_image, FreeType with
# libpng for the colour emoji, zlib) for WebAssembly, from Debian's source packages that
# `scripts/setup-debian.sh web` fetched into build/web-deps/src. Every library is compiled
# with threads (-pthread), as the program that links them is. The results go to
# build/web-deps/prefix (headers, static libraries, pkg-config files, and the CMake files of
# the header-only libraries the game uses); a library already built is not built again.
#
#   scripts/web-libs.sh [-j JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=4
if [ "${1:-}" = -j ]; then jobs=$2; fi

root=$PWD/build/web-deps
src=$root/src
work=$root/work
prefix=$root/prefix
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cflags="-O2 -pthread"
# Built again from scratch when the sources are other ones (a Debian update of a package).
versions=$(cd "$src" && ls -d */ 2>/dev/null | tr -d / | sort | tr '\n' ' ')
if [ -f "$prefix/sources.txt" ] && [ "$(cat "$prefix/sources.txt")" != "$versions" ]; then
  echo "web-libs.sh: the sources changed; building every library again"
  rm -rf "$prefix" "$work"
fi
mkdir -p "$work" "$prefix/include" "$prefix/lib/pkgconfig"
echo "$versions" >"$prefix/sources.txt"

# The one unpacked source folder of a Debian source package (by its folder name's start).
source_of() {
  local dirs=("$src"/"$1"-[0-9]*/)
  if [ ! -d "${dirs[0]}" ]; then
    echo "web-libs.sh: the source of $1 is not in $src (run scripts/setup-debian.sh web)" >&2
    exit 1
  fi
  echo "${dirs[0]%/}"
}

# Compiles C files into a static library, `jobs` at a time: archive name, flags..., then --
# and the files.
compile_archive() {
  local archive=$1 dir=$work/$1
  shift
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  rm -rf "$dir"
  mkdir -p "$dir"
  local n=0
  for f in "$@"; do
    n=$((n + 1))
    emcc $cflags "${flags[@]}" -c "$f" -o "$dir/$n-$(basename "${f%.c}").o" &
    if [ $((n % jobs)) -eq 0 ]; then wait; fi
  done
  wait
  rm -f "$prefix/lib/$archive"
  emar rcs "$prefix/lib/$archive" "$dir"/*.o
}

# A pkg-config file for a library of the prefix: name, version, libs, requires.
pc_file() {
  cat > "$prefix/lib/pkgconfig/$1.pc" <<EOF
prefix=$prefix
includedir=\${prefix}/include
libdir=\${prefix}/lib
Name: $1
Description: $1 for WebAssembly
Version: $2
Requires: $4
Cflags: -I\${includedir} -I\${includedir}/SDL2
Libs: -L\${libdir} $3
EOF
}

built() { [ -f "$prefix/lib/$1" ]; }

if ! built libz.a; then
  echo "web-libs.sh: zlib"
  rm -rf "$work/zlib"
  cp -r "$(source_of zlib)" "$work/zlib"
  (cd "$work/zlib" && CFLAGS="$cflags" emconfigure ./configure --static >/dev/null &&
    emmake make -j "$jobs" libz.a >/dev/null)
  cp "$work/zlib/zlib.h" "$work/zlib/zconf.h" "$prefix/include/"
  cp "$work/zlib/libz.a" "$prefix/lib/"
  pc_file zlib 1.2.13 -lz ""
fi

if ! built libpng16.a; then
  echo "web-libs.sh: libpng"
  rm -rf "$work/png" && mkdir -p "$work/png"
  (cd "$work/png" && emcmake cmake -G Ninja "$(source_of libpng1.6)" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS=-pthread -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
    -DCMAKE_INSTALL_PREFIX="$prefix" >configure.log && ninja -j "$jobs" install >build.log)
fi

if ! built libfreetype.a; then
  echo "web-libs.sh: FreeType"
  rm -rf "$work/freetype" && mkdir -p "$work/freetype"
  (cd "$work/freetype" && emcmake cmake -G Ninja "$(source_of freetype)" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS=-pthread -DFT_DISABLE_BZIP2=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE -DFT_REQUIRE_PNG=TRUE \
    -DFT_REQUIRE_ZLIB=TRUE -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng16.a" \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DCMAKE_INSTALL_PREFIX="$prefix" >configure.log &&
    ninja -j "$jobs" install >build.log)
  pc_file freetype2 24.1.18 "-lfreetype -lpng16 -lz" ""
  sed -i 's|-I${includedir}/SDL2|-I${includedir}/freetype2|' "$prefix/lib/pkgconfig/freetype2.pc"
fi

if ! built libSDL2.a; then
  echo "web-libs.sh: SDL2"
  sdl=$(source_of libsdl2)
  # The source's own configuration for the browser (SDL_config_emscripten.h, chosen by
  # SDL_config.h), with the drivers it names: the browser's video, audio, joysticks,
  # locale, file system and power, OpenGL ES 2 and software rendering, POSIX threads.
  files=()
  for d in "" atomic audio audio/emscripten audio/dummy audio/disk cpuinfo events file \
    filesystem/emscripten haptic haptic/dummy joystick joystick/emscripten joystick/virtual \
    joystick/hidapi loadso/dlopen locale locale/emscripten misc misc/emscripten power \
    power/emscripten render render/opengles2 render/software sensor sensor/dummy stdlib \
    thread thread/pthread timer timer/unix video video/emscripten video/yuv2rgb dynapi libm \
    core/unix; do
    files+=("$sdl/src/$d"/*.c)
  done
  compile_archive libSDL2.a -I"$sdl/include" -Wno-everything -- "${files[@]}"
  mkdir -p "$prefix/include/SDL2"
  cp "$sdl"/include/*.h "$prefix/include/SDL2/"
  pc_file sdl2 2.26.5 -lSDL2 ""
fi

if ! built libSDL2_ttf.a; then
  echo "web-libs.sh: SDL2_ttf"
  ttf=$(source_of libsdl2-ttf)
  compile_archive libSDL2_ttf.a -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" \
    -Wno-everything -- "$ttf/SDL_ttf.c"
  cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"
  pc_file SDL2_ttf 2.20.1 -lSDL2_ttf "sdl2 freetype2"
fi

if ! built libSDL2_image.a; then
  echo "web-libs.sh: SDL2_image"
  img=$(source_of libsdl2-image)
  # PNG and JPEG through the stb decoder the source carries; PNG files are written by
  # SDL_image's own writer (screenshots).
  compile_archive libSDL2_image.a -I"$prefix/include/SDL2" -I"$img" -DLOAD_PNG -DLOAD_JPG \
    -DUSE_STBIMAGE -DSDL_IMAGE_SAVE_PNG=1 -DSDL_IMAGE_SAVE_JPG=0 -Wno-everything -- "$img"/IMG*.c
  cp "$img/SDL_image.h" "$prefix/include/SDL2/"
  pc_file SDL2_image 2.6.3 -lSDL2_image sdl2
fi

# The header-only libraries and stb, as the native build finds them in Debian's packages.
if [ ! -d "$prefix/include/nlohmann" ]; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
fi
if ! built libstb.a; then
  echo "web-libs.sh: stb"
  mkdir -p "$work/stb"
  cp -r /usr/include/stb "$prefix/include/"
  printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n' >"$work/stb/stb.c"
  compile_archive libstb.a -I"$prefix/include" -- "$work/stb/stb.c"
fi
echo "web-libs.sh: the libraries are in $prefix"
