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
[ "$expectIcon" = 1 ] && check share/icons/hicolor/512x512/apps/morvane.png
echo PASS
