#!/usr/bin/env bash
# Builds the C libraries the engine links (zlib, libpng, Jansson, pugixml, FreeType) for
# WebAssembly from Debian's own source packages, into DIR/prefix, with pkg-config files there.
# Each library is built once: a stamp naming its source version skips it on the next run.
# Usage: cmake/web/build-libs.sh DIR   (needs emcc, and a deb-src entry: scripts/web adds one)
set -euo pipefail
dir="${1:?usage: build-libs.sh DIR}"
mkdir -p "$dir/src" "$dir/prefix"
dir="$(cd "$dir" && pwd)"
prefix="$dir/prefix"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
# Every object of a program with threads must be built for shared memory.
export CFLAGS="-O2 -pthread" CXXFLAGS="-O2 -pthread"
jobs="${CRUSTAROO_JOBS:-$(nproc)}"

# The unpacked source tree of a Debian source package (the version apt-get picks), fetched once.
source_tree() {
  local package="$1" marker="$dir/src/$1.tree" tree
  if [ -f "$marker" ] && [ -d "$(cat "$marker")" ]; then cat "$marker"; return; fi
  rm -rf "$dir/src/$package"[-_]*
  (cd "$dir/src" && apt-get source -qq "$package" >"$dir/src/$package.log" 2>&1) ||
    { echo "build-libs: apt-get source $package failed (is there a deb-src entry?): see $dir/src/$package.log" >&2; exit 1; }
  # dpkg-source names the folder after the upstream version.
  tree="$(find "$dir/src" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n1)"
  [ -n "$tree" ] || { echo "build-libs: apt-get source $package unpacked nothing" >&2; exit 1; }
  echo "$tree" >"$marker"
  echo "$tree"
}

# Runs "build NAME TREE" unless the stamp says this version is built already.
built() {
  local name="$1" tree="$2"
  [ -f "$prefix/.$name.stamp" ] && [ "$(cat "$prefix/.$name.stamp")" = "$(basename "$tree")" ]
}
stamp() { basename "$2" > "$prefix/.$1.stamp"; }

cmake_lib() {
  local name="$1" tree="$2"; shift 2
  rm -rf "$dir/build/$name"
  emcmake cmake -S "$tree" -B "$dir/build/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >"$dir/build-$name.log" 2>&1 ||
    { echo "build-libs: configuring $name failed: see $dir/build-$name.log" >&2; exit 1; }
  cmake --build "$dir/build/$name" -j"$jobs" >>"$dir/build-$name.log" 2>&1 &&
    cmake --install "$dir/build/$name" >>"$dir/build-$name.log" 2>&1 ||
    { echo "build-libs: building $name failed: see $dir/build-$name.log" >&2; exit 1; }
}

tree="$(source_tree zlib)"
if ! built zlib "$tree"; then
  echo "build-libs: zlib"
  (cd "$tree" && make distclean >/dev/null 2>&1 || true
   emconfigure ./configure --static --prefix="$prefix" >"$dir/build-zlib.log" 2>&1 &&
   emmake make -j"$jobs" libz.a >>"$dir/build-zlib.log" 2>&1 &&
   emmake make install >>"$dir/build-zlib.log" 2>&1) ||
    { echo "build-libs: building zlib failed: see $dir/build-zlib.log" >&2; exit 1; }
  stamp zlib "$tree"
fi

tree="$(source_tree libpng1.6)"
if ! built libpng "$tree"; then
  echo "build-libs: libpng"
  cmake_lib libpng "$tree" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DM_LIBRARY=
  stamp libpng "$tree"
fi

tree="$(source_tree jansson)"
if ! built jansson "$tree"; then
  echo "build-libs: jansson"
  cmake_lib jansson "$tree" -DJANSSON_BUILD_DOCS=OFF -DJANSSON_EXAMPLES=OFF -DJANSSON_WITHOUT_TESTS=ON
  stamp jansson "$tree"
fi

tree="$(source_tree pugixml)"
if ! built pugixml "$tree"; then
  echo "build-libs: pugixml"
  cmake_lib pugixml "$tree" -DPUGIXML_BUILD_TESTS=OFF
  stamp pugixml "$tree"
fi

tree="$(source_tree freetype)"
if ! built freetype "$tree"; then
  echo "build-libs: freetype"
  cmake_lib freetype "$tree" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include"   # zlib once: FreeType's own copy would clash with it
  stamp freetype "$tree"
fi
echo "build-libs: every library is in $prefix"
