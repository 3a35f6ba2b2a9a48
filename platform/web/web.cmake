# The browser version's build (the `web` preset, through Emscripten's toolchain): the same
# floors as the native program, compiled for WebAssembly against the libraries that
# scripts/web-libs.sh built from Debian's sources into build/web-deps/prefix.
#
# Included twice by the root CMakeLists.txt: first with DOVRENNA_WEB_PART "libraries"
# (before the floors: compiler flags, and the outside libraries under the names the floors
# use), then with "program" (after them: the program, dovrenna.js with its .wasm, and the
# page around it in build/web/site).

set(DOVRENNA_WEB_PREFIX "${PROJECT_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH
  "Where scripts/web-libs.sh put the libraries built for the browser")

if(DOVRENNA_WEB_PART STREQUAL "libraries")
  if(NOT EXISTS "${DOVRENNA_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "the browser's libraries are not built: run scripts/web-libs.sh")
  endif()
  list(APPEND CMAKE_FIND_ROOT_PATH "${DOVRENNA_WEB_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${DOVRENNA_WEB_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR} "${DOVRENNA_WEB_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

  # Threads (the services answer on their own), C++ exceptions (the engine catches what a
  # component throws), tail calls (a routine hands over to the one it awaits, and back,
  # without a frame of its own: every browser since 2023 has them), and the standard headers
  # that libc++ 13 keeps under experimental/.
  add_compile_options(-pthread -fexceptions -mtail-call)
  add_link_options(-pthread -fexceptions -mtail-call)
  include_directories(BEFORE SYSTEM "${CMAKE_CURRENT_LIST_DIR}/libcxx")
  # libc++ 13 still calls its routines' support experimental.
  add_compile_options(-Wno-deprecated-experimental-coroutine)
  # Optimised for size: clang 14 crashes splitting some of the routines at -O2 and -O3 (the
  # script player's waits), and the page downloads less. A frame's work is a few ms anyway.
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
  set(CMAKE_EXE_LINKER_FLAGS_RELEASE "-Os")

  # stb_image, compiled by web-libs.sh (Debian's libstb is a native library).
  add_library(stb STATIC IMPORTED GLOBAL)
  set_target_properties(stb PROPERTIES IMPORTED_LOCATION "${DOVRENNA_WEB_PREFIX}/lib/libstb.a"
    INTERFACE_INCLUDE_DIRECTORIES "${DOVRENNA_WEB_PREFIX}/include")
  # FreeType is linked in here (the native build opens it at run time).
  add_library(dovrenna_web_freetype INTERFACE)
  target_include_directories(dovrenna_web_freetype INTERFACE
    "${DOVRENNA_WEB_PREFIX}/include/freetype2")
  target_link_libraries(dovrenna_web_freetype INTERFACE "${DOVRENNA_WEB_PREFIX}/lib/libfreetype.a"
    "${DOVRENNA_WEB_PREFIX}/lib/libpng16.a" "${DOVRENNA_WEB_PREFIX}/lib/libz.a")
  return()
endif()

# The page's script in the program (EM_ASM) names its arguments $0, $1 ..., which the
# pedantic warnings would refuse.
target_compile_options(dovrenna_warnings INTERFACE -Wno-dollar-in-identifier-extension)

# The program, and the page around it: build/web/site holds all the browser loads.
set(DOVRENNA_WEB_SITE "${CMAKE_BINARY_DIR}/site")
set(DOVRENNA_WEB_FILES "${CMAKE_BINARY_DIR}/files")
set(DOVRENNA_WEB_TOOLS "${PROJECT_SOURCE_DIR}/app/web/tools")
find_program(DOVRENNA_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)

# The files the program carries (assets, profiles, the fonts cut to what the game draws),
# laid out as its file system holds them and packed into dovrenna.data by the link.
file(GLOB_RECURSE DOVRENNA_WEB_INPUTS CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/assets/*" "${PROJECT_SOURCE_DIR}/app/web/profiles/*.json")
file(GLOB_RECURSE DOVRENNA_WEB_TEXTS CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/game/*.cpp" "${PROJECT_SOURCE_DIR}/screens/*.cpp"
  "${PROJECT_SOURCE_DIR}/engagement/*.cpp" "${PROJECT_SOURCE_DIR}/promo/*.cpp"
  "${PROJECT_SOURCE_DIR}/monetization/*.cpp")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/files.stamp"
  COMMAND "${DOVRENNA_PYTHON}" "${DOVRENNA_WEB_TOOLS}/pack_files.py" "${PROJECT_SOURCE_DIR}"
    "${DOVRENNA_WEB_FILES}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/files.stamp"
  DEPENDS ${DOVRENNA_WEB_INPUTS} ${DOVRENNA_WEB_TEXTS} "${DOVRENNA_WEB_TOOLS}/pack_files.py"
  COMMENT "Laying out the browser version's files")
add_custom_target(dovrenna-web-files DEPENDS "${CMAKE_BINARY_DIR}/files.stamp")

add_executable(dovrenna-web app/web/main.cpp)
target_link_libraries(dovrenna-web PRIVATE dovrenna_warnings dovrenna_app_web
  dovrenna_web_freetype)
set_target_properties(dovrenna-web PROPERTIES OUTPUT_NAME dovrenna SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY "${DOVRENNA_WEB_SITE}")
add_dependencies(dovrenna-web dovrenna-web-files)
# The threads a run starts: each simulated service's, the preference writer, the album, the
# promotion cache, the event log; a pool of workers is ready before the game starts, since a
# page cannot wait on its main thread for a new one to load.
set(DOVRENNA_WEB_THREADS 24)
set(DOVRENNA_WEB_BRIDGE "${PROJECT_SOURCE_DIR}/platform/web/bridge.js")
target_link_options(dovrenna-web PRIVATE
  -sPTHREAD_POOL_SIZE=${DOVRENNA_WEB_THREADS}
  # The memory grows as the album and the pictures need it; the page's script reads little
  # of it, so the slower reads of a growable shared memory do not matter (said once here
  # instead of at every link).
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sMAXIMUM_MEMORY=1073741824
  -Wno-pthreads-mem-growth
  -sTOTAL_STACK=1048576 -sDEFAULT_PTHREAD_STACK_SIZE=524288
  -sFETCH=1 -sFORCE_FILESYSTEM=1 -lidbfs.js
  -sEXIT_RUNTIME=0 -sENVIRONMENT=web,worker
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"ccall\"]"
  # SDL's sound calls these (platform/web/library-functions.json: read from a file, since
  # their names begin with a $).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/platform/web/library-functions.json"
  # What the page's script calls: main, and what its tests ask the game (app/web/probes.cpp,
  # which nothing else in the program calls).
  "-sEXPORTED_FUNCTIONS=@${PROJECT_SOURCE_DIR}/platform/web/exported-functions.json"
  --pre-js "${DOVRENNA_WEB_BRIDGE}"
  --preload-file "${DOVRENNA_WEB_FILES}@/")
set_property(TARGET dovrenna-web APPEND PROPERTY LINK_DEPENDS "${DOVRENNA_WEB_BRIDGE}"
  "${PROJECT_SOURCE_DIR}/platform/web/exported-functions.json"
  "${CMAKE_BINARY_DIR}/files.stamp")

# The page, its manifest and icons, and the service worker with the site's file list.
file(GLOB DOVRENNA_WEB_PAGE CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/app/web/page/*")
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/site.stamp"
  COMMAND "${DOVRENNA_PYTHON}" "${DOVRENNA_WEB_TOOLS}/make_site.py" "${PROJECT_SOURCE_DIR}"
    "${DOVRENNA_WEB_SITE}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/site.stamp"
  DEPENDS dovrenna-web ${DOVRENNA_WEB_PAGE} "${PROJECT_SOURCE_DIR}/assets/project.json"
    "${DOVRENNA_WEB_TOOLS}/make_site.py"
  COMMENT "Completing the browser version's site in ${DOVRENNA_WEB_SITE}")
add_custom_target(dovrenna-web-site ALL DEPENDS "${CMAKE_BINARY_DIR}/site.stamp")
