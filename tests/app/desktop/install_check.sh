#!/bin/bash
# Installs the build under a fresh prefix and checks the layout a desktop relies on.
#   install_check.sh <build-folder> <expect-program: 0|1> <expect-icon: 0|1>
set -u
build=$1 expectProgram=$2 expectIcon=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null || { echo "FAIL: install"; exit 1; }

check() { [ -e "$prefix/$1" ] || { echo "FAIL: $1 missing"; find "$prefix"; exit 1; }; }
check share/morvane/Morvane.bin
check share/applications/morvane.desktop
grep -q '^Exec=morvane %f$' "$prefix/share/applications/morvane.desktop" || { echo "FAIL: Exec line"; exit 1; }
grep -q '^Icon=morvane$' "$prefix/share/applications/morvane.desktop" || { echo "FAIL: Icon line"; exit 1; }
[ "$expectProgram" = 1 ] && { check bin/morvane; [ -x "$prefix/bin/morvane" ] || { echo "FAIL: bin/morvane not executable"; exit 1; }; }
# The pack is the one the build made (the program reads nothing else), byte for byte.
cmp -s "$build/Morvane.bin" "$prefix/share/morvane/Morvane.bin" || { echo "FAIL: share/morvane/Morvane.bin is not the build's pack"; exit 1; }
# The icon is a PNG whose header says 512 x 512 pixels, as its folder promises.
if [ "$expectIcon" = 1 ]; then
    icon=share/icons/hicolor/512x512/apps/morvane.png
    check "$icon"
    bytes() { od -An -v -tx1 -j "$1" -N "$2" "$prefix/$icon" | tr -d ' \n'; }
    [ "$(bytes 0 8)" = 89504e470d0a1a0a ] && [ "$(bytes 12 4)" = 49484452 ] || { echo "FAIL: $icon is not a PNG"; exit 1; }
    [ "$(bytes 16 8)" = 0000020000000200 ] || { echo "FAIL: $icon is not 512 x 512 (its header: $(bytes 16 8))"; exit 1; }
fi

# The check that every file is there is the install's first rule: before any copy, and before the
# install script of any subdirectory, which may hold copies of its own.
awk -v script="$build/cmake_install.cmake" '
    /nothing was installed/ { found = 1; exit }
    /file\(INSTALL|include\(.*cmake_install\.cmake"\)/ { print "FAIL: " script ":" NR " comes before the check: " $0; bad = 1; exit }
    END { if (!found && !bad) print "FAIL: " script " holds no check"; exit !found }' "$build/cmake_install.cmake" || exit 1

# Building the program builds every file the install copies, so that an install right after
# `cmake --build BUILD --target morvane` finds them: the build tool's graph of what the program
# needs holds the pack and the icon.
if [ "$expectProgram" = 1 ] && grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build/CMakeCache.txt"; then
    ninja=$(sed -n 's/^CMAKE_MAKE_PROGRAM:FILEPATH=//p' "$build/CMakeCache.txt")
    graph=$("$ninja" -C "$build" -t graph morvane) || { echo "FAIL: $ninja -t graph morvane"; exit 1; }
    needs() { echo "$graph" | grep -qF "[label=\"$1\"]" || { echo "FAIL: building morvane does not build $1"; exit 1; }; }
    needs Morvane.bin
    [ "$expectIcon" = 1 ] && needs icon/icon_png.png
elif [ "$expectProgram" = 1 ]; then
    echo "note: what building the program builds is checked only in a Ninja build"
fi

# With a file to install missing (here the pack, renamed in a copy of the install script), the
# install stops before it has installed anything, naming the file and the command that builds it.
short=$(mktemp -d)
trap 'rm -rf "$prefix" "$short"' EXIT
sed "s|$build/Morvane.bin|$build/Missing.bin|g" "$build/cmake_install.cmake" > "$short/cmake_install.cmake"
grep -q Missing.bin "$short/cmake_install.cmake" || { echo "FAIL: the install script does not name the pack"; exit 1; }
said=$(cmake -DCMAKE_INSTALL_PREFIX="$short/prefix" -P "$short/cmake_install.cmake" 2>&1) && { echo "FAIL: an install without the pack succeeded"; exit 1; }
[ -z "$(find "$short/prefix" ! -type d 2>/dev/null)" ] || { echo "FAIL: an install without the pack installed:"; find "$short/prefix"; exit 1; }
said=$(echo "$said" | tr -s ' \n' ' ')
case "$said" in
    *"nothing was installed: $build/Missing.bin is missing; build it first: cmake --build $build --target morvane"*) ;;
    *) echo "FAIL: the install without the pack said: $said"; exit 1 ;;
esac
echo PASS
