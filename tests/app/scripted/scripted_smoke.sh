#!/bin/bash
# The scripted session as a smoke test, under an X server (run through own-display.sh), with a HOME,
# cache and runtime folder of its own.
#   scripted_smoke.sh <morvane-scripted> <kind> <width>x<height> <seed> <random-actions>
# The program paints a photo-like picture of that size: a wide, low one keeps the previews (the
# working picture is 1501 pixels wide whatever the size) and so the run quick.
# Exit 0 passed, 1 failed.
set -u
program=$1 kind=$2 size=$3 seed=$4 count=$5

export HOME=$(mktemp -d)
export XDG_RUNTIME_DIR=$HOME/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The user's folders and the system's desktop entries stay out of the run's sight.
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME JUCE_FONT_PATH
export XDG_DATA_DIRS=$HOME/no-entries
cachedir=$HOME/.cache/Morvane

fail() { echo "FAIL: $*"; rm -rf "$HOME"; exit 1; }

"$program" --kind "$kind" --make-picture "$size" --picture "$HOME/source.png" --save "$HOME/saved.jpg" \
           --seed "$seed" --random "$count"
status=$?
[ "$status" -eq 0 ] || fail "morvane-scripted exit status $status"
[ -s "$HOME/saved.jpg" ] || fail "nothing was saved"
ls -d "$cachedir"/run-* 2>/dev/null && fail "the picture cache folder was left behind"
found=$(find "$HOME" -name origBeforeEdit.tmp)
[ -z "$found" ] || fail "the picture cache file was left behind: $found"
rm -rf "$HOME"
echo "PASS"
exit 0
