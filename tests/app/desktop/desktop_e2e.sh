#!/bin/bash
# End-to-end tests of the desktop program under an X server (run through xvfb-run -a), each
# with a HOME and runtime folder of its own.
#   desktop_e2e.sh <launch|second|latin1|crash|edit|save> <program> <x11-probe> <picture> <output-folder>
# Exit 0 passed, 1 failed, 77 skipped (a part of the program the check needs is missing).
set -u
mode=$1 program=$2 probe=$3 picture=$4 outdir=$5
mkdir -p "$outdir"

export HOME=$(mktemp -d)
export XDG_RUNTIME_DIR=$HOME/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
unset XDG_CONFIG_HOME
log=$HOME/morvane.log
# The program's timing lines ("Render Complete") go to the file $MORVANE_LOG names, never to its
# terminal.
export MORVANE_LOG=$HOME/diagnostics.log
renders_log=$MORVANE_LOG
appdir=$HOME/.config/Morvane
cachedir=$HOME/.cache/Morvane
skip=0
pids=()
# A bare X server has no window manager: make the protocol atoms it would have made.
"$probe" prepare || { echo "FAIL: no X server"; exit 1; }

fail() { echo "FAIL: $*"; echo "--- program output"; cat "$log"; echo "--- diagnostics"; cat "$renders_log" 2>/dev/null; cleanup; exit 1; }
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$HOME"; }

# The window is titled Morvane until a picture is open, then with the picture's file name.
title=Morvane
start_first() {
    "$program" "$@" > "$log" 2>&1 &
    first=$!
    pids+=("$first")
    "$probe" wait "$title" 30000 || fail "no window titled $title"
}

wait_exit() {   # pid timeout-seconds -> sets status
    local pid=$1 t=$(( $2 * 10 ))
    while kill -0 "$pid" 2>/dev/null && [ $t -gt 0 ]; do sleep 0.1; t=$((t - 1)); done
    if kill -0 "$pid" 2>/dev/null; then
        # Where it hangs, when a debugger is at hand.
        command -v gdb >/dev/null && gdb -p "$pid" -batch -ex "thread apply all bt" 2>&1 | grep -E "^Thread|^#"
        fail "process $pid did not end"
    fi
    wait "$pid"; status=$?
}

close_program() {   # pid -> plays the close button until the program ends; sets status
    # The framework reads X events when its socket turns readable. A request that comes in while
    # the program waits on another call to the server is read with that call's reply and then
    # waits for the next event, which a bare X server never sends. A user would move the mouse
    # or click again: the request is sent again while the program is still running.
    local pid=$1 attempt i
    "$probe" close "$title" || fail "could not send the close request"
    for attempt in 2 3 4; do
        for i in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break 2; sleep 0.1; done
        echo "the close request was not acted on: sent again"
        "$probe" close "$title" || break   # the window has gone: the program is ending
    done
    wait_exit "$pid" 20
}

case "$mode" in
launch)
    title=$(basename "$picture")
    start_first "$picture"
    for i in $(seq 1 300); do grep -q "Render Complete" "$renders_log" && break; sleep 0.1; done
    grep -q "Render Complete" "$renders_log" || fail "no preview render was logged"
    grep -q "Render Complete" "$log" && fail "the timing line went to the terminal"
    # The picture cache file is the process's own, in a folder of its own.
    cache=$(ls "$cachedir"/run-*/origBeforeEdit.tmp 2>/dev/null)
    [ -s "$cache" ] || fail "no picture cache file in $cachedir/run-*"
    [ "$("$probe" count "$title")" -ge 1 ] || fail "no window titled $title"
    "$probe" screenshot "$outdir/desktop-launch.png"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status after the close button"
    ls -d "$cachedir"/run-* 2>/dev/null && fail "the picture cache folder was left behind"
    [ -e "$appdir/origBeforeEdit.tmp" ] && fail "origBeforeEdit.tmp written to the settings folder"
    grep -q 'name="lastVersionNumber" val="75264"' "$appdir/Morvane.plist" || fail "settings not written at quit"
    [ "$(ls "$appdir/EffectPresets/Morvane" | wc -l)" -eq 64 ] || fail "Watercolor styles not installed"
    [ "$(ls "$appdir/EffectPresets/Two Tone" | wc -l)" -eq 56 ] || fail "TwoTone styles not installed"
    [ -S "$XDG_RUNTIME_DIR/Morvane.socket" ] && fail "socket left behind"
    ;;
second)
    # A killed run left its picture cache (in its folder, and where earlier versions kept one
    # shared file): the next start removes them all.
    mkdir -p "$cachedir/run-k1lled" "$appdir"
    echo stale > "$cachedir/run-k1lled/origBeforeEdit.tmp"
    echo stale > "$cachedir/origBeforeEdit.tmp"
    echo stale > "$appdir/origBeforeEdit.tmp"
    start_first
    [ -e "$cachedir/run-k1lled" ] || [ -e "$cachedir/origBeforeEdit.tmp" ] || [ -e "$appdir/origBeforeEdit.tmp" ] && fail "a stale picture cache was kept"
    (cd "$(dirname "$picture")" && "$program" "$(basename "$picture")" > "$HOME/second.log" 2>&1); status=$?
    [ "$status" -eq 0 ] || fail "second launch exit status $status"
    # The first instance opens the handed-over picture and renders its preview.
    for i in $(seq 1 300); do grep -q "Render Complete" "$renders_log" && break; sleep 0.1; done
    [ "$(grep -c "Render Complete" "$renders_log")" -eq 1 ] || fail "the handed-over picture was not opened"
    title=$(basename "$picture")
    "$probe" wait "$title" 5000 || fail "the window does not name the handed-over picture"
    # A fifo nobody writes, a project that is a link to a device and a folder are refused at once: the
    # first instance never waits on them or reads them without end, and goes on answering.
    mkfifo "$HOME/fifo.jpg" && ln -s /dev/zero "$HOME/zero.mvd" && mkdir "$HOME/folder.mvd" || fail "could not make the fifo, the link and the folder"
    for path in "$HOME/fifo.jpg" "$HOME/zero.mvd" "$HOME/folder.mvd"; do
        "$program" "$path" >> "$HOME/second.log" 2>&1 || fail "second launch with $path: exit status $?"
    done
    # A -r launch runs its job in its own process, without a window; the first instance opens nothing.
    out=$HOME/batch.jpg
    "$program" -r "$picture,$out" >> "$HOME/second.log" 2>&1; status=$?
    [ "$status" -eq 0 ] || fail "second launch with -r exit status $status"
    [ -s "$out" ] || fail "the -r launch wrote no picture"
    sleep 1
    [ "$(grep -c "Render Complete" "$renders_log")" -eq 1 ] || fail "a -r launch reached the first instance"
    kill -0 "$first" 2>/dev/null || fail "the first instance ended"
    windows=$(( $("$probe" count "$title") + $("$probe" count Morvane) ))
    [ "$windows" -eq 1 ] || fail "$windows windows titled $title or Morvane"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
latin1)
    # Names that are not UTF-8 (Latin-1 bytes: 0xe0, 0xc0) once overran the framework's text at
    # every start: in the cache folder, in the preset folder, and as the picture named on the
    # command line, given relative to a folder named in Latin-1 too.
    export LC_ALL=C
    e0=$(printf '\xe0') c0=$(printf '\xc0')
    mkdir -p "$cachedir/run-k1lled" "$cachedir/${e0}x" "$appdir/EffectPresets/Morvane"
    echo stale > "$cachedir/run-k1lled/pic${c0}.tmp"
    echo '<plist><dict><key>globalStrength</key><string>0.5</string></dict></plist>' > "$appdir/EffectPresets/Morvane/Mine ${e0}.pre"
    folder="$HOME/Fotos ${e0}"
    mkdir -p "$folder" && cp "$picture" "$folder/photo ${e0}.jpg" || fail "could not make the Latin-1 files"
    # The window names the picture; its title is text, where each such byte is kept as a
    # character of its own (U+DCE0, in UTF-8 0xed 0xb3 0xa0).
    title=$(printf 'photo \xed\xb3\xa0.jpg')
    cd "$folder" || fail "no Latin-1 folder"
    start_first "photo ${e0}.jpg"
    cd / || fail "cannot leave the folder"
    for i in $(seq 1 300); do grep -q "Render Complete" "$renders_log" && break; sleep 0.1; done
    grep -q "Render Complete" "$renders_log" || fail "no preview render of the Latin-1 picture was logged"
    [ -e "$cachedir/run-k1lled" ] && fail "the killed run's cache folder was kept"
    [ -d "$cachedir/${e0}x" ] || fail "a folder that is not the program's was removed"
    [ -f "$appdir/EffectPresets/Morvane/Mine ${e0}.pre" ] || fail "the Latin-1 preset went"
    [ "$(ls "$appdir/EffectPresets/Morvane" | wc -l)" -eq 65 ] || fail "Watercolor styles not installed beside the Latin-1 preset"
    "$probe" screenshot "$outdir/desktop-latin1.png"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status after the close button"
    grep -qF "name=\"ImagePath\" val=\"$folder/photo ${e0}.jpg\"" "$appdir/Morvane.plist" || fail "the picture's path was not kept byte for byte"
    ;;
crash)
    start_first
    kill -SEGV "$first"
    wait_exit "$first" 20
    [ "$status" -eq $((128 + 11)) ] || fail "exit status $status, not the signal's"
    report=$(ls "$HOME/.config/QuorbixCommon/CrashDumps/"crash-"$first"-11* 2>/dev/null)
    [ -n "$report" ] || fail "no crash report"
    grep -q "signal 11 (SIGSEGV)" "$report" || fail "report without the signal"
    "$probe" wait Exception 20000 || fail "no Exception box"
    "$probe" screenshot "$outdir/desktop-crash.png"
    for p in $(ps -eo pid=,args= | grep -- "--crash-report $report" | grep -v grep | awk '{print $1}'); do kill "$p"; done
    ;;
edit)
    # Open a picture, drag a slider of the effect panel, undo: the preview changes, then comes
    # back. It needs the effect panels and the control dispatch in the program.
    for part in 'EffectPanelFactory::install' 'GenericAppComponent::controlChanged'; do
        nm -C "$program" 2>/dev/null | grep -q "$part" || { echo "SKIP: the program has no $part"; cleanup; exit 77; }
    done
    title=$(basename "$picture")
    start_first "$picture"
    renders() { grep -c "Render Complete" "$renders_log"; }
    wait_renders() {   # count -> waits until that many previews were logged
        for i in $(seq 1 300); do [ "$(renders)" -ge "$1" ] && return 0; sleep 0.1; done
        fail "preview $1 was not logged"
    }
    wait_renders 1
    sleep 2   # the post-start work slides the panels in
    read -r wx wy ww wh < <("$probe" geometry "$title") || fail "no window geometry"
    top=$((wy + 24))   # under the menu bar
    # The canvas: left of the effect panel, under the toolbar, above the style browser.
    area="$wx $((top + 40)) $((ww - 256 - 8)) $((wh - 24 - 40 - 150))"
    "$probe" screenshot "$outdir/desktop-edit-before.png"
    # "Global Strength": its thumb starts at the right end, 230 pixels into the panel, 92 below
    # the toolbar's top; dragged to the left end.
    panel=$((wx + ww - 256))
    "$probe" drag $((panel + 230)) $((top + 92)) $((panel + 15)) $((top + 92))
    "$probe" move 0 0   # no tooltip over the picture
    wait_renders 2
    sleep 0.5
    "$probe" screenshot "$outdir/desktop-edit-changed.png"
    undo_x=$(( wx + (ww - 256 - 130) / 2 - 146 + 165 + 20 + 25 ))
    "$probe" click $undo_x $((top + 16))
    "$probe" move 0 0
    wait_renders 3
    sleep 0.5
    "$probe" screenshot "$outdir/desktop-edit-undone.png"
    changed=$("$probe" difference "$outdir/desktop-edit-before.png" "$outdir/desktop-edit-changed.png" $area)
    undone=$("$probe" difference "$outdir/desktop-edit-before.png" "$outdir/desktop-edit-undone.png" $area)
    echo "mean difference: slider $changed, after undo $undone"
    awk -v c="$changed" 'BEGIN { exit !(c > 2.0) }' || fail "the slider did not change the preview ($changed)"
    awk -v c="$changed" -v u="$undone" 'BEGIN { exit !(u < c / 4) }' || fail "undo did not bring the preview back ($undone)"
    close_program "$first"
    ;;
save)
    # Ctrl+S, the save dialog answered with a path typed into its name box and Return: the painted
    # picture is written at the photo's size, with its resolution and its Exif block.
    photo=$HOME/photo.jpg
    python3 "$(dirname "$0")/jpeg_fixture.py" make "$picture" "$photo" || fail "no photo fixture"
    title=photo.jpg
    start_first "$photo"
    for i in $(seq 1 300); do grep -q "Render Complete" "$renders_log" && break; sleep 0.1; done
    grep -q "Render Complete" "$renders_log" || fail "no preview render was logged"
    sleep 2   # the post-start work slides the panels in
    read -r wx wy ww wh < <("$probe" geometry "$title") || fail "no window geometry"
    px=$((wx + ww / 3)) py=$((wy + wh / 2))
    "$probe" move $px $py   # over the canvas: the keys go to the window
    "$probe" key ctrl+s || fail "could not press Ctrl+S"
    # Key events that arrive together may be read with another call's reply and then wait for the
    # next X event (see close_program): as a user's hand would, the pointer moves a little.
    # Without a window manager nothing gives the window the keyboard back when a short-lived
    # window of the program (an overlay shown during the first renders) took it and went: keys
    # then reach nobody. As a user would, the pointer clicks into the picture (the hand tool
    # moves nothing) and the keys are pressed again while nothing has opened (a shown chooser is
    # modal, so a later press opens no second one).
    for attempt in 1 2 3 4 5 6; do
        "$probe" wait "Save Image Location" 4000 && break
        "$probe" click $((px + attempt)) $py
        "$probe" key ctrl+s || true
    done
    if ! "$probe" wait "Save Image Location" 1000; then
        "$probe" screenshot "$outdir/desktop-save-no-dialog.png"
        fail "Ctrl+S opened no save dialog (the screen: $outdir/desktop-save-no-dialog.png)"
    fi
    "$probe" screenshot "$outdir/desktop-save-dialog.png"
    read -r dx dy dw dh < <("$probe" geometry "Save Image Location") || fail "no dialog geometry"
    out=$HOME/painted.jpg
    "$probe" click $((dx + dw / 2)) $((dy + dh - 64))   # the name box, above the buttons
    "$probe" key ctrl+a
    "$probe" type "$out" || fail "could not type the path"
    "$probe" key Return
    for i in $(seq 1 100); do [ -s "$out" ] && break; [ $((i % 20)) -eq 0 ] && "$probe" move $((dx + dw / 2 + i / 20)) $((dy + dh - 64)); sleep 0.1; done
    [ -s "$out" ] || fail "nothing was written to $out"
    python3 "$(dirname "$0")/jpeg_fixture.py" check "$photo" "$out" || fail "the saved picture lost its size, resolution or Exif"
    [ "$("$probe" count "Save Image Location")" -eq 0 ] || fail "the save dialog is still open"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
*)
    echo "unknown mode $mode"; exit 2 ;;
esac

cleanup
[ $skip -eq 1 ] && exit 77
echo "PASS"
exit 0
