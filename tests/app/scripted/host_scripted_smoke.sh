#!/bin/bash
# The plug-in host mode as a smoke test, under an X server (run through own-display.sh), with a HOME,
# cache and runtime folder of its own. Three runs of the window inside a fake host:
#   Apply     the painted picture goes back in the host's layout, the done file last, status 0;
#   Quit      the host's files stay as they were, no done file, status 0;
#   damaged   a truncated image file gets the alert, the files stay, status 174.
#   host_scripted_smoke.sh <morvane-host-scripted>
# Exit 0 passed, 1 failed.
set -u
program=$1

export HOME=$(mktemp -d)
export XDG_RUNTIME_DIR=$HOME/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The user's folders and the system's desktop entries stay out of the run's sight.
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME XDG_STATE_HOME JUCE_FONT_PATH
export XDG_DATA_DIRS=$HOME/no-entries
exchange=$HOME/.config

fail() { echo "FAIL: $*"; rm -rf "$HOME"; exit 1; }

# Runs the window with the answer given; $1 the status expected.
run() {
  local expected=$1 answer=$2 status
  "$program" --run "$answer"
  status=$?
  [ "$status" -eq "$expected" ] || fail "the $answer run ended with status $status, not $expected"
}

"$program" --write-host rgb16 --mask || fail "the fake host could not write its files"
run 0 apply
"$program" --check-host rgb16 --mask || fail "the host does not read the painted picture back"

"$program" --write-host rgb8 --mask || fail "the fake host could not write its files"
cp -p "$exchange/.QuorImg.dat" "$HOME/sent.dat"
run 0 quit
cmp -s "$exchange/.QuorImg.dat" "$HOME/sent.dat" || fail "Quit changed the host's picture"
[ -e "$exchange/.QuorData.dat" ] && fail "Quit left a done file"

"$program" --write-host grey16 || fail "the fake host could not write its files"
truncate -s -200 "$exchange/.QuorImg.dat"
cp -p "$exchange/.QuorImg.dat" "$HOME/sent.dat"
run 174 apply
cmp -s "$exchange/.QuorImg.dat" "$HOME/sent.dat" || fail "a damaged exchange changed the host's picture"
[ -e "$exchange/.QuorData.dat" ] && fail "a damaged exchange left a done file"

found=$(find "$HOME" -name origBeforeEdit.tmp)
[ -z "$found" ] || fail "the picture cache file was left behind: $found"
rm -rf "$HOME"
echo "PASS"
exit 0
