# The web build's dependencies, in place of the desktop's pkg-config packages: the C libraries
# built for WebAssembly by cmake/web/build-libs.sh (CRUSTAROO_WEB_DEPS, their install prefix),
# and empty stand-ins for what the browser provides itself (GL, EGL) or the web host replaces
# (SDL2 and SDL2_mixer by the browser's events and Web Audio, fontconfig by the shipped fonts),
# so that the engine's and the game's CMake files name the same targets on every build.
set(CRUSTAROO_WEB_DEPS "" CACHE PATH "Install prefix of the libraries built by cmake/web/build-libs.sh")
if(NOT CRUSTAROO_WEB_DEPS OR NOT EXISTS "${CRUSTAROO_WEB_DEPS}/lib/pkgconfig")
  message(FATAL_ERROR "The web build needs -DCRUSTAROO_WEB_DEPS=DIR/prefix from cmake/web/build-libs.sh DIR "
                      "(scripts/web does both)")
endif()

# Every object of a program with threads is built for shared memory.
add_compile_options(-pthread)
add_link_options(-pthread)
# C++ exceptions are caught as on the desktop (the script reader reports a bad line by one).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fexceptions>)
add_link_options(-fexceptions)
# What the toolchain's C++ library lacks (std::from_chars and std::to_chars for float and double).
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:-include${CMAKE_CURRENT_LIST_DIR}/compat/FloatCharConv.h>")

set(ENV{PKG_CONFIG_LIBDIR} "${CRUSTAROO_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
find_package(PkgConfig REQUIRED)
# The libraries are outside emscripten's sysroot: pkg-config's folders are searched as they are.
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(JANSSON REQUIRED IMPORTED_TARGET jansson)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)

foreach(provided SDL2 SDL2_MIXER EGL GLES FONTCONFIG)
  add_library(PkgConfig::${provided} INTERFACE IMPORTED)
endforeach()
add_library(Threads::Threads INTERFACE IMPORTED)
