#!/bin/bash
# Installs the build into a fresh prefix, moves that prefix elsewhere (an installed program finds
# its assets relative to itself), and checks what a desktop and a player get: the program in
# bin/, the desktop entry and the 256x256 icon, --version, and a headless run that shows the
# title with every picture found. Usage: install-check.sh CMAKE BUILD_DIR WORK
set -u
cmake=$1 build=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
fail() { echo "install-check: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$work/first" >"$work/install.log" 2>&1 || fail "cmake --install failed; see $work/install.log"
mv "$work/first" "$work/prefix"
prefix=$work/prefix

[ -x "$prefix/bin/crustaroo" ] || fail "no bin/crustaroo"
entry=$prefix/share/applications/crustaroo.desktop
for line in "Type=Application" "Name=Crustaroo" "Exec=crustaroo" "Icon=crustaroo" "Categories=Game;KidsGame;"; do
    grep -qxF "$line" "$entry" || fail "the desktop entry lacks '$line'"
done
icon=$prefix/share/icons/hicolor/256x256/apps/crustaroo.png
[ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the icon is not a PNG"
[ "$(od -An -tu4 --endian=big -j16 -N8 "$icon" | tr -s ' ')" = " 256 256" ] || fail "the icon is not 256x256"
[ -f "$prefix/share/crustaroo/assets/bg.png" ] || fail "the assets are not installed"

version=$("$prefix/bin/crustaroo" --headless --version) || fail "--version failed"
[ "$version" = "crustaroo 1.0.0" ] || fail "--version printed '$version'"

printf 'wait 1\nexpect scene HomeScene\nexpect node play-button\nscreenshot home.png\n' >"$work/short.script"
"$prefix/bin/crustaroo" --headless --data-dir "$work/data" --script "$work/short.script" --out "$work/out" \
    2>"$work/stderr" || fail "the installed program's run failed: $(cat "$work/stderr")"
[ -s "$work/out/home.png" ] || fail "no screenshot"
grep -qi "cannot\|no asset folder" "$work/stderr" && fail "something was missing: $(cat "$work/stderr")"
echo "install-check: ok"
