#!/bin/bash
# End-to-end tests of the desktop program under an X server (run through own-display.sh), each
# with a HOME and runtime folder of its own. The edit, save, quit, dialogs and paint checks run
# under a window manager (openbox), as a user's desktop has one: it moves the keyboard between
# windows.
#   desktop_e2e.sh <launch|second|latin1|crash|edit|save|quit|dialogs|stacking|paint|bell|threads|names|signals|handover|keys> <program> <x11-probe> <picture> <output-folder>
# Exit 0 passed, 1 failed, 77 skipped (a part of the program the check needs is missing).
set -u
mode=$1 program=$2 probe=$3 picture=$4 outdir=$5
mkdir -p "$outdir"

export HOME=$(mktemp -d)
export XDG_RUNTIME_DIR=$HOME/run
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
# The same environment on any machine: the user's folders and the system's desktop entries stay
# out of the program's sight (the window manager keeps the system's themes).
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME JUCE_FONT_PATH
system_data_dirs=${XDG_DATA_DIRS:-/usr/local/share:/usr/share}
export XDG_DATA_DIRS=$HOME/no-entries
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

fail() { "$probe" screenshot "$outdir/desktop-$mode-failed.png"; echo "FAIL: $* (the screen: $outdir/desktop-$mode-failed.png)"; echo "--- program output"; cat "$log"; echo "--- diagnostics"; cat "$renders_log" 2>/dev/null; cleanup; exit 1; }
cleanup() { for p in "${pids[@]}"; do kill -9 "$p" 2>/dev/null; done; rm -rf "$HOME"; }

# The window is titled Morvane until a picture is open, then with the picture's file name.
title=Morvane
start_first() {
    "$program" "$@" > "$log" 2>&1 &
    first=$!
    pids+=("$first")
    "$probe" wait "$title" 60000 || fail "no window titled $title"
}

# Every wait is for what the program does: the command is run every tenth of a second until it
# succeeds. The bound only ends a wait for something that never comes; it is far above what a
# loaded machine needs.
poll() {   # seconds command... -> status 0 once the command succeeded, 1 when the time ran out
    local end=$((SECONDS + $1))
    shift
    until "$@"; do [ "$SECONDS" -ge "$end" ] && return 1; sleep 0.1; done
}

# A close made by the probe (close-bell or key-bell with its arguments, the wait's bound added),
# and its answer waited for, however late it comes: the bell (refused) or the program's end (it
# went through). No time without a bell stands for either.
close_answer() {   # probe-command arguments... -> 0 the bell rang, 1 the program ended, 2 neither came
    local ringer rang
    "$probe" "$@" 300000 &
    ringer=$!
    pids+=("$ringer")
    while kill -0 "$ringer" 2>/dev/null && kill -0 "$first" 2>/dev/null; do sleep 0.1; done
    if ! kill -0 "$first" 2>/dev/null; then
        kill "$ringer" 2>/dev/null
        wait "$ringer" 2>/dev/null
        return 1
    fi
    wait "$ringer"; rang=$?
    [ "$rang" -eq 0 ] && return 0
    return 2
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

start_window_manager() {
    command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (scripts/setup.sh installs it)"; cleanup; exit 77; }
    XDG_DATA_DIRS=$system_data_dirs openbox --sm-disable > "$HOME/openbox.log" 2>&1 &
    pids+=("$!")
    poll 60 shown Openbox || fail "openbox did not start"
}

renders() { local n; n=$(grep -c "Render Complete" "$renders_log" 2>/dev/null); echo "${n:-0}"; }
rendered() { [ "$(renders)" -ge "$1" ]; }
wait_renders() {   # count -> waits until that many previews were logged
    poll 120 rendered "$1" || fail "preview $1 was not logged"
}
has_keyboard() { [ "$("$probe" focus)" = "$1" ]; }
wait_focus() {   # title -> waits until the window with that title has the keyboard (the window
                 # manager hands it over once the window is mapped, as a user sees it appear)
    poll 60 has_keyboard "$1" || fail "the keyboard did not go to \"$1\" (it is with \"$("$probe" focus)\")"
}
save_dialog() {   # [ms per try] -> presses Ctrl+S until the save dialog is up and holds the keyboard
    local attempt
    for attempt in 1 2 3 4 5 6; do
        "$probe" key ctrl+s
        "$probe" wait "Save Image Location" "${1:-8000}" && break
    done
    "$probe" wait "Save Image Location" 1000 || fail "Ctrl+S opened no save dialog"
    wait_focus "Save Image Location"
}
shown() { [ "$("$probe" count "$1")" -ge 1 ]; }
popup_up() { [ "$("$probe" popups)" -ge 1 ]; }
popup_gone() { [ "$("$probe" popups)" -eq 0 ]; }
gone() { [ "$("$probe" count "$1")" -eq 0 ]; }
wait_gone() {   # title -> waits until no window has that title
    poll 60 gone "$1" || fail "the window \"$1\" did not close"
}
# True when two screenshots a fifth of a second apart look alike inside the rectangle.
still() {   # x y w h
    "$probe" screenshot "$HOME/still-a.png"
    sleep 0.2
    "$probe" screenshot "$HOME/still-b.png"
    awk -v d="$("$probe" difference "$HOME/still-a.png" "$HOME/still-b.png" "$@")" 'BEGIN { exit !(d < 0.01) }'
}
# The program says when it has come to rest (no render pending or running, nothing moving on the
# window, everything painted): asked with SIGUSR1, it logs "At rest". A picture to compare
# against is taken only then, never at a moment that passes.
rests() { local n; n=$(grep -c "At rest" "$renders_log" 2>/dev/null); echo "${n:-0}"; }
answered() { [ "$(rests)" -gt "$1" ]; }
wait_rest() {   # asks the program whether it is at rest; waits for its answer
    local before; before=$(rests)
    kill -USR1 "$first" 2>/dev/null || fail "the program is not running"
    poll 120 answered "$before" || fail "the program did not come to rest"
}
wait_settled() {   # the post-start work has slid the panels in and the preview is drawn
    wait_rest
}
wakeups() {   # pid -> how often its threads have slept and been woken so far
    local n=0 t v
    for t in /proc/"$1"/task/*/status; do
        v=$(awk '/^voluntary_ctxt_switches/ { print $2 }' "$t" 2>/dev/null)
        n=$((n + ${v:-0}))
    done
    echo "$n"
}
# The window's parts, from its geometry (the layout the builder gives a 1024-pixel-wide window).
locate_window() {
    read -r wx wy ww wh < <("$probe" geometry "$title") || fail "no window geometry"
    top=$((wy + 24))   # under the menu bar
    area="$wx $((top + 40)) $((ww - 256 - 8)) $((wh - 24 - 40 - 150))"   # the canvas
    panel=$((wx + ww - 256))
}
change_slider() {   # drags "Global Strength" from its right end to its left end; one preview more
    local before; before=$(renders)
    "$probe" drag $((panel + 230)) $((top + 92)) $((panel + 15)) $((top + 92))
    "$probe" move 0 0   # no tooltip over the picture
    wait_renders $((before + 1))
}
click_chooser_button() {   # title Save|Open|Cancel -> clicks the file chooser's button
    local dx dy dw dh
    read -r dx dy dw dh < <("$probe" geometry "$1") || fail "no geometry of \"$1\""
    case "$2" in
        Cancel) "$probe" click $((dx + dw - 60)) $((dy + dh - 24)) ;;
        *)      "$probe" click $((dx + dw - 158)) $((dy + dh - 24)) ;;
    esac
}

ask_to_quit() {   # the close button of a window with changes: the question comes up with the keyboard
    "$probe" close "$title" || fail "could not send the close request"
    "$probe" wait "Save changes?" 60000 || fail "closing with changes asked nothing"
    wait_focus "Save changes?"
}
answer_question() {   # key title -> presses the key; waits until the question titled so goes
    "$probe" key "$1"
    poll 60 gone "$2" || fail "the question \"$2\" stayed after $1"
}
quit_without_saving() {   # ask_to_quit, answered "Don't Save": the program ends with status 0
    ask_to_quit
    answer_question d "Save changes?"
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status after Don't Save"
}
start_with_photo() {   # the picture as photo.jpg, opened at start, previewed, the panels in place
    photo=$HOME/photo.jpg
    cp "$picture" "$photo"
    title=photo.jpg
    start_first "$photo"
    wait_renders 1
    locate_window
    wait_settled
}

hand_over() {   # file -> a second launch from the folder "other" hands it over and exits 0
    (cd "$HOME/other" && "$program" "$1") > "$HOME/second.log" 2>&1 || fail "second launch of $1: exit status $?: $(cat "$HOME/second.log")"
}
# A dialog drawn inside the window (an alert, the preferences) shows in its upper part.
band_differs() {   # reference.png -> the mean difference of the window's upper part from it
    "$probe" screenshot "$HOME/now.png"
    "$probe" difference "$1" "$HOME/now.png" "$wx" "$wy" "$ww" 300
}
band_is() {   # reference.png changed|same -> sets d
    d=$(band_differs "$1")
    if [ "$2" = changed ]; then awk -v d="$d" 'BEGIN { exit !(d > 1.0) }'
    else awk -v d="$d" 'BEGIN { exit !(d < 0.5) }'; fi
}
ended() { ! kill -0 "$first" 2>/dev/null; }

close_program() {   # pid -> plays the close button; waits until the program ends and sets status
    "$probe" close "$title" || fail "could not send the close request"
    wait_exit "$1" 60
}

case "$mode" in
launch)
    title=$(basename "$picture")
    start_first "$picture"
    poll 120 rendered 1 || fail "no preview render was logged"
    grep -q "Render Complete" "$log" && fail "the timing line went to the terminal"
    # Idle costs next to nothing: with nothing to do, no timer wakes the program (the framework's
    # own repaint timer alone would, 100 times a second on this display).
    locate_window
    wait_settled
    idle_before=$(wakeups "$first")
    sleep 2
    idle=$(( $(wakeups "$first") - idle_before ))
    echo "wake-ups in 2 s of idle: $idle"
    [ "$idle" -lt 200 ] || fail "the idle window was woken $idle times in 2 s"
    # The picture cache file is the process's own, in a folder of its own.
    cache=$(ls "$cachedir"/run-*/origBeforeEdit.tmp 2>/dev/null)
    [ -s "$cache" ] || fail "no picture cache file in $cachedir/run-*"
    [ "$("$probe" count "$title")" -ge 1 ] || fail "no window titled $title"
    # The socket's name in the runtime folder is its settings folder's.
    sockets=$(cd "$XDG_RUNTIME_DIR" && ls -d Morvane* 2>/dev/null)
    [[ "$sockets" =~ ^Morvane-[0-9a-f]{16}\.socket$ ]] && [ -S "$XDG_RUNTIME_DIR/$sockets" ] || fail "the runtime folder holds $sockets"
    "$probe" screenshot "$outdir/desktop-launch.png"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status after the close button"
    ls -d "$cachedir"/run-* 2>/dev/null && fail "the picture cache folder was left behind"
    [ -e "$appdir/origBeforeEdit.tmp" ] && fail "origBeforeEdit.tmp written to the settings folder"
    grep -q 'name="lastVersionNumber" val="75264"' "$appdir/Morvane.plist" || fail "settings not written at quit"
    [ "$(ls "$appdir/EffectPresets/Morvane" | wc -l)" -eq 64 ] || fail "Watercolor styles not installed"
    [ "$(ls "$appdir/EffectPresets/Two Tone" | wc -l)" -eq 56 ] || fail "TwoTone styles not installed"
    ls "$XDG_RUNTIME_DIR"/Morvane*.socket 2>/dev/null && fail "socket left behind"
    ;;
second)
    # A killed run left its picture cache (in its folder, and where earlier versions kept one
    # shared file): the next start removes them all.
    mkdir -p "$cachedir/run-k1lled" "$appdir"
    echo stale > "$cachedir/run-k1lled/origBeforeEdit.tmp"
    echo stale > "$cachedir/origBeforeEdit.tmp"
    echo stale > "$appdir/origBeforeEdit.tmp"
    # The settings file is a link to a fifo (as one to /dev/null would be): the run leaves the
    # node as it was and says once in its log that the settings are not saved.
    mkdir "$HOME/nodes" && mkfifo "$HOME/nodes/fifo" && ln -s "$HOME/nodes/fifo" "$appdir/Morvane.plist" || fail "could not make the fifo"
    fifo_inode=$(stat -c %i "$HOME/nodes/fifo")
    # The runtime folder named does not exist: the window listens beside its lock, and the
    # programs it starts (the framework's gsettings, which finds its schemas here without the
    # system's data folders) make no folder there for later launches to look in. A launch once
    # that folder has appeared still finds the window.
    export XDG_RUNTIME_DIR=$HOME/no-run
    GSETTINGS_SCHEMA_DIR=/usr/share/glib-2.0/schemas start_first
    [ -e "$cachedir/run-k1lled" ] || [ -e "$cachedir/origBeforeEdit.tmp" ] || [ -e "$appdir/origBeforeEdit.tmp" ] && fail "a stale picture cache was kept"
    [ -S "$appdir/Morvane.socket" ] || fail "no socket beside the lock: $(ls -A "$appdir")"
    [ -e "$XDG_RUNTIME_DIR" ] && fail "a program the window started made $(find "$XDG_RUNTIME_DIR" | tr '\n' ' ')"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR/dconf"
    (cd "$(dirname "$picture")" && "$program" "$(basename "$picture")" > "$HOME/second.log" 2>&1); status=$?
    [ "$status" -eq 0 ] || fail "second launch exit status $status"
    # The first instance opens the handed-over picture and renders its preview.
    poll 120 rendered 1 || fail "the handed-over picture was not opened"
    [ "$(renders)" -eq 1 ] || fail "the handed-over picture was previewed $(renders) times"
    title=$(basename "$picture")
    "$probe" wait "$title" 60000 || fail "the window does not name the handed-over picture"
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
    # Once the window says it is at rest, it has handled whatever reached it.
    wait_rest
    [ "$(grep -c "Render Complete" "$renders_log")" -eq 1 ] || fail "a -r launch reached the first instance"
    # A -r line that runs no job (its input does not exist) or whose input cannot be read says so
    # as it does where no window runs (here: a HOME of its own and no display), line and status.
    ln -s loop.jpg "$HOME/loop.jpg"
    lines=("missing.jpg,$HOME/never.png" "loop.jpg,$HOME/never.png")
    if [ "$(id -u)" -ne 0 ]; then   # root enters every folder
        mkdir "$HOME/closed" && cp "$picture" "$HOME/closed/in.jpg" && chmod 0 "$HOME/closed"
        lines+=("closed/in.jpg,$HOME/never.png")
    fi
    mkdir -p "$HOME/alone/run"
    for line in "${lines[@]}"; do
        (cd "$HOME" && "$program" -r "$line") > "$HOME/with.txt" 2>&1; with=$?
        # No display: one that no server answers (unset, the program would try ":0.0").
        (cd "$HOME" && env DISPLAY=/nonexistent/morvane-no-display:0 HOME="$HOME/alone" XDG_RUNTIME_DIR="$HOME/alone/run" "$program" -r "$line") > "$HOME/without.txt" 2>&1; without=$?
        [ "$with" -eq 2 ] && [ "$(wc -l < "$HOME/with.txt")" -eq 1 ] || fail "-r $line with a window: exit status $with, said: $(cat "$HOME/with.txt")"
        [ "$without" -eq "$with" ] && cmp -s "$HOME/with.txt" "$HOME/without.txt" \
            || fail "-r $line: '$(cat "$HOME/with.txt")' ($with) with a window, '$(cat "$HOME/without.txt")' ($without) without"
    done
    [ -d "$HOME/closed" ] && chmod 755 "$HOME/closed"
    [ -e "$HOME/never.png" ] && fail "a -r line that runs no job wrote a picture"
    kill -0 "$first" 2>/dev/null || fail "the first instance ended"
    windows=$(( $("$probe" count "$title") + $("$probe" count Morvane) ))
    [ "$windows" -eq 1 ] || fail "$windows windows titled $title or Morvane"
    # The refused files are said so in alerts, one after another (a hand-over waits under an
    # alert). An alert holds the window: the close then rings the bell and waits, and the alert
    # is answered with its button (a click while it slides is ignored: made again). Each close
    # waits for its answer, the bell or the program's end (it went through), however late.
    read -r wx wy ww wh < <("$probe" geometry "$title") || fail "no window geometry"
    refused=0
    while close_answer close-bell "$title"; do
        refused=$((refused + 1))
        [ "$refused" -le 100 ] || fail "the alerts held the window for $refused closes"
        "$probe" click $((wx + ww / 2)) $((wy + 24 + 139))
    done
    kill -0 "$first" 2>/dev/null && fail "a close neither rang the bell nor ended the program"
    [ "$refused" -ge 1 ] || fail "no alert said that the fifo could not be opened"
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status"
    [ -p "$HOME/nodes/fifo" ] && [ "$(stat -c %i "$HOME/nodes/fifo")" = "$fifo_inode" ] || fail "the fifo was replaced"
    [ "$(readlink "$appdir/Morvane.plist")" = "$HOME/nodes/fifo" ] || fail "the settings link was replaced"
    [ "$(ls -A "$HOME/nodes")" = fifo ] || fail "files were made beside the fifo: $(ls -A "$HOME/nodes")"
    unsaved=$(grep -c "The settings are not saved" "$renders_log")
    [ "$unsaved" -eq 1 ] || fail "$unsaved log lines say the settings are not saved"
    [ -e "$appdir/Morvane.socket" ] || [ -e "$appdir/Morvane.address" ] && fail "the socket or its record was left: $(ls -A "$appdir")"
    # Where no socket can be bound (the settings folder's path too long for one, and the runtime
    # folder's too, so that it is not used), the window runs and says so at start, on its
    # terminal and in its log; the programs it starts do not see that runtime folder either.
    long=$HOME/$(printf '%0100d' 0)
    mkdir -p "$long/run" || fail "could not make the long folder"
    : > "$renders_log"
    title=Morvane
    XDG_CONFIG_HOME=$long/config XDG_RUNTIME_DIR=$long/run GSETTINGS_SCHEMA_DIR=/usr/share/glib-2.0/schemas start_first
    said="morvane: no socket for later launches: it cannot be bound at $long/config/Morvane/Morvane.socket (File name too long)"
    [ "$(grep -cxF "$said" "$log")" -eq 1 ] || fail "the window did not say once that it cannot listen"
    [ "$(grep -cxF "$said" "$renders_log")" -eq 1 ] || fail "the log does not say that the window cannot listen"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status of the window that could not listen"
    [ -z "$(ls -A "$long/run")" ] || fail "a program the window started made $(find "$long/run" | tr '\n' ' ')"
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
    # The window names the picture readably: each such byte is shown as the Latin-1 letter it
    # stands for (0xe0 as U+00E0, in UTF-8 0xc3 0xa0).
    title=$(printf 'photo \xc3\xa0.jpg')
    cd "$folder" || fail "no Latin-1 folder"
    start_first "photo ${e0}.jpg"
    cd / || fail "cannot leave the folder"
    poll 120 rendered 1 || fail "no preview render of the Latin-1 picture was logged"
    [ -e "$cachedir/run-k1lled" ] && fail "the killed run's cache folder was kept"
    [ -d "$cachedir/${e0}x" ] || fail "a folder that is not the program's was removed"
    [ -f "$appdir/EffectPresets/Morvane/Mine ${e0}.pre" ] || fail "the Latin-1 preset went"
    [ "$(ls "$appdir/EffectPresets/Morvane" | wc -l)" -eq 65 ] || fail "Watercolor styles not installed beside the Latin-1 preset"
    "$probe" screenshot "$outdir/desktop-latin1.png"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status after the close button"
    # The path keeps its bytes, escaped, so the settings stay UTF-8 that a strict XML reader takes.
    grep -qF "name=\"ImagePath\" val=\"$HOME/Fotos %E0/photo %E0.jpg\" bytes=\"percent-escaped\"" "$appdir/Morvane.plist" || fail "the picture's path was not kept byte for byte"
    python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' "$appdir/Morvane.plist" || fail "the settings are not well-formed XML"

    # Saving a Latin-1-named photo, as a photographer does it: Ctrl+S, a click on Save, then
    # Return. The framework's checks once missed the photo: the dialog listed nothing, proposed
    # the photo's own name, asked nothing and wrote over it. Now the photo stays byte for byte
    # and the painting goes beside it under the next name of its series.
    start_window_manager
    e9=$(printf '\xe9')
    cafe="$HOME/caf${e9}.jpg"
    cp "$picture" "$cafe" || fail "could not make caf${e9}.jpg"
    : > "$renders_log"
    "$program" "$cafe" > "$log" 2>&1 &
    first=$!
    pids+=("$first")
    wait_renders 1
    # The window with the keyboard is the program's, titled after the photo (however it shows
    # the byte).
    program_has_keyboard() { title=$("$probe" focus); [ -n "$title" ] && [ "$title" != Morvane ]; }
    poll 60 program_has_keyboard || fail "no window of the program holds the keyboard"
    save_dialog
    "$probe" screenshot "$outdir/desktop-latin1-save-dialog.png"
    click_chooser_button "Save Image Location" Save
    "$probe" key Return
    out="$HOME/caf${e9} (1).jpg"
    poll 60 test -s "$out" || fail "nothing was written beside the photo as caf${e9} (1).jpg: $(ls "$HOME")"
    wait_gone "Save Image Location"
    [ "$("$probe" count "File already exists")" -eq 0 ] || fail "an overwrite question is open"
    cmp -s "$cafe" "$picture" || fail "the photo was changed"
    [ "$(ls "$HOME" | grep -c '^caf')" -eq 2 ] || fail "other files were written: $(ls "$HOME")"
    "$probe" screenshot "$outdir/desktop-latin1-saved.png"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status after the close button"
    ;;
crash)
    start_first
    kill -SEGV "$first"
    wait_exit "$first" 60
    [ "$status" -eq $((128 + 11)) ] || fail "exit status $status, not the signal's"
    report=$(ls "$HOME/.config/QuorbixCommon/CrashDumps/"crash-"$first"-11* 2>/dev/null)
    [ -n "$report" ] || fail "no crash report"
    grep -q "signal 11 (SIGSEGV)" "$report" || fail "report without the signal"
    "$probe" wait Exception 60000 || fail "no Exception box"
    "$probe" screenshot "$outdir/desktop-crash.png"
    for p in $(ps -eo pid=,args= | grep -- "--crash-report $report" | grep -v grep | awk '{print $1}'); do kill "$p"; done
    ;;
edit)
    # Open a picture, drag a slider of the effect panel, undo: the preview changes, then comes
    # back. It needs the effect panels and the control dispatch in the program.
    for part in 'EffectPanelFactory::install' 'GenericAppComponent::controlChanged'; do
        nm -C "$program" 2>/dev/null | grep -q "$part" || { echo "SKIP: the program has no $part"; cleanup; exit 77; }
    done
    start_window_manager
    title=$(basename "$picture")
    start_first "$picture"
    wait_renders 1
    locate_window   # the canvas: left of the effect panel, under the toolbar, above the style browser
    wait_settled
    before=$outdir/desktop-edit-before.png
    "$probe" screenshot "$before"
    canvas_from_before() { "$probe" screenshot "$1"; "$probe" difference "$before" "$1" $area; }   # shot
    # The preview after a render is drawn once the program is at rest.
    drawn() {   # changed|back result -> the canvas differs from before (changed) or is back near it
        local d
        wait_rest
        d=$(canvas_from_before "$2")
        if [ "$1" = changed ]; then awk -v d="$d" 'BEGIN { exit !(d > 2.0) }'
        else awk -v d="$d" -v c="$changed" 'BEGIN { exit !(d < c / 4) }'; fi
    }
    # "Global Strength": its thumb starts at the right end, 230 pixels into the panel, 92 below
    # the toolbar's top; dragged to the left end.
    "$probe" drag $((panel + 230)) $((top + 92)) $((panel + 15)) $((top + 92))
    "$probe" move 0 0   # no tooltip over the picture
    wait_renders 2
    drawn changed "$outdir/desktop-edit-changed.png"; ok=$?
    changed=$(canvas_from_before "$outdir/desktop-edit-changed.png")
    [ "$ok" -eq 0 ] || fail "the slider did not change the preview ($changed)"
    undo_x=$(( wx + (ww - 256 - 130) / 2 - 146 + 165 + 20 + 25 ))
    "$probe" click $undo_x $((top + 16))
    "$probe" move 0 0
    wait_renders 3
    drawn back "$outdir/desktop-edit-undone.png"; ok=$?
    undone=$(canvas_from_before "$outdir/desktop-edit-undone.png")
    echo "mean difference: slider $changed, after undo $undone"
    [ "$ok" -eq 0 ] || fail "undo did not bring the preview back ($undone)"
    # The style browser's delete button: a click shows the delete badges on the tiles, a second
    # click on it hides them again. The button sits at the right of the browser's header.
    tiles="$wx $((wy + wh - 115)) $ww 95"
    "$probe" screenshot "$HOME/tiles-before.png"
    tiles_differ() { "$probe" screenshot "$HOME/tiles-now.png"; "$probe" difference "$HOME/tiles-before.png" "$HOME/tiles-now.png" $tiles; }
    # The badges fade in and out, which the program's rest does not wait for: the tiles are looked
    # at until they show the badges (or none), for a while far longer than the fade.
    tiles_are() {   # shown|hidden -> sets d
        d=$(tiles_differ)
        if [ "$1" = shown ]; then awk -v d="$d" 'BEGIN { exit !(d > 0.5) }'
        else awk -v d="$d" 'BEGIN { exit !(d < 0.05) }'; fi
    }
    for step in shown hidden; do
        "$probe" click $((wx + ww - 33)) $((wy + wh - 131))
        "$probe" move 0 0   # no tooltip over the tiles
        wait_rest
        ok=0; poll 20 tiles_are "$step" || ok=$?
        "$probe" screenshot "$outdir/desktop-edit-badges-$step.png"
        if [ "$step" = shown ]; then [ "$ok" -eq 0 ] || fail "a click on the delete button showed no badges ($d)"
        else [ "$ok" -eq 0 ] || fail "a second click on the delete button left the badges ($d)"; fi
        echo "tiles after the delete button's click: $step, mean difference $d"
    done
    # The badges are no dialog: the window's close under them leaves them, as a click elsewhere
    # does, and goes on as a close does. The picture changed since it was opened (an undo too is
    # a change): it asks first; kept with Escape, the badges have gone.
    "$probe" click $((wx + ww - 33)) $((wy + wh - 131))
    "$probe" move 0 0
    wait_rest
    poll 20 tiles_are shown || fail "a click on the delete button showed no badges ($d)"
    ask_to_quit
    answer_question Escape "Save changes?"
    wait_rest
    poll 20 tiles_are hidden || fail "the badges stayed after the close ($d)"
    # Escape takes them down, and a key command under them does what the close does: they go,
    # and the command acts.
    show_badges() {
        wait_focus "$title"
        "$probe" click $((wx + ww - 33)) $((wy + wh - 131))
        "$probe" move 0 0
        wait_rest
        poll 20 tiles_are shown || fail "a click on the delete button showed no badges ($d)"
    }
    show_badges
    "$probe" key Escape
    poll 20 tiles_are hidden || fail "Escape left the badges ($d)"
    for command in "ctrl+o:Image Selection" "ctrl+s:Save Image Location"; do
        show_badges
        "$probe" key "${command%%:*}"
        "$probe" wait "${command#*:}" 30000 || fail "${command%%:*} under the badges opened no \"${command#*:}\""
        wait_focus "${command#*:}"
        "$probe" key Escape
        wait_gone "${command#*:}"
        wait_rest
        poll 20 tiles_are hidden || fail "the badges stayed after ${command%%:*} ($d)"
    done
    quit_without_saving
    ;;
save)
    # As a photographer does it: Ctrl+S, a click on Save, then Return (which used to confirm
    # replacing the photo). The photo stays as it was and the painting goes beside it, at the
    # photo's size, with its resolution and its Exif block.
    start_window_manager
    photo=$HOME/photo.jpg
    python3 "$(dirname "$0")/jpeg_fixture.py" make "$picture" "$photo" || fail "no photo fixture"
    cp "$photo" "$HOME/photo-before.jpg"
    title=photo.jpg
    start_first "$photo"
    wait_renders 1
    locate_window
    wait_settled
    "$probe" move $((wx + ww / 3)) $((wy + wh / 2))
    "$probe" key ctrl+s || fail "could not press Ctrl+S"
    "$probe" wait "Save Image Location" 60000 || fail "Ctrl+S opened no save dialog"
    "$probe" screenshot "$outdir/desktop-save-dialog.png"
    click_chooser_button "Save Image Location" Save
    "$probe" key Return
    out="$HOME/photo (1).jpg"
    poll 60 test -s "$out" || fail "nothing was written beside the photo"
    cmp -s "$photo" "$HOME/photo-before.jpg" || fail "the photo was changed"
    [ "$(ls "$HOME"/*.jpg | wc -l)" -eq 3 ] || fail "other files were written: $(ls "$HOME")"
    python3 "$(dirname "$0")/jpeg_fixture.py" check "$photo" "$out" || fail "the saved picture lost its size, resolution or Exif"
    wait_gone "Save Image Location"
    [ "$("$probe" count "File already exists")" -eq 0 ] || fail "an overwrite question is open"
    "$probe" screenshot "$outdir/desktop-save-written.png"

    # The dialogs open with the keyboard in their name box: Ctrl+S then Return saves under the
    # proposed free name, with no click.
    wait_written() {   # file -> waits until the file is written and the dialog has gone
        poll 60 test -s "$1" || fail "nothing was written to $1"
        wait_gone "Save Image Location"
    }
    save_dialog
    "$probe" key Return
    wait_written "$HOME/photo (2).jpg"

    # PNG in the type list (opened with a click, chosen with the keys): the proposal becomes
    # "photo (3).png" and the file written is a PNG.
    pick_type() {   # rows -> opens a save dialog, opens its type list with a click and picks the
                    # type that many rows below JPG with Down and Return; waits until the list closed
        save_dialog
        read -r dx dy dw dh < <("$probe" geometry "Save Image Location") || fail "no geometry of the save dialog"
        "$probe" click $((dx + 200)) $((dy + dh - 24))
        poll 60 popup_up || fail "the type list did not open"
        for row in $(seq 1 "$1"); do "$probe" key Down; done
        "$probe" key Return
        poll 60 popup_gone || fail "the type list did not close"
    }
    pick_type 1
    "$probe" screenshot "$outdir/desktop-save-png-chosen.png"
    click_chooser_button "Save Image Location" Save
    wait_written "$HOME/photo (3).png"
    [ "$(head -c 4 "$HOME/photo (3).png" | od -An -tx1 | tr -d ' \n')" = 89504e47 ] || fail "photo (3).png is not a PNG"
    [ -e "$HOME/photo (3).jpg" ] && fail "a JPEG was written as well"
    cmp -s "$photo" "$HOME/photo-before.jpg" || fail "the photo was changed"

    # TIFF picked the same way, then Return: once the list has closed, Return saves (it used to
    # open the list again), and the file written is a TIFF.
    pick_type 2
    "$probe" key Return
    wait_written "$HOME/photo (3).tiff"
    magic=$(head -c 4 "$HOME/photo (3).tiff" | od -An -tx1 | tr -d ' \n')
    [ "$magic" = 49492a00 ] || [ "$magic" = 4d4d002a ] || fail "photo (3).tiff is not a TIFF"

    # Get Photo cancelled (it stores an empty path), then Ctrl+S and Return: this HOME has no
    # pictures folder, and the dialog proposes a folder that exists, where Return saves.
    [ -e "$HOME/Pictures" ] && fail "the check's HOME has a pictures folder"
    jpegs() { ls "$HOME" | grep -c '\.jpg$'; }
    before=$(jpegs)
    for attempt in 1 2 3 4 5 6; do "$probe" key ctrl+o; "$probe" wait "Image Selection" 8000 && break; done
    wait_focus "Image Selection"
    "$probe" key Escape
    wait_gone "Image Selection"
    save_dialog
    "$probe" key Return
    more_jpegs() { [ "$(jpegs)" -gt "$before" ]; }
    poll 60 more_jpegs || fail "Return after a cancelled Get Photo saved nothing: $(ls "$HOME")"
    wait_gone "Save Image Location"
    [ -e "$HOME/Pictures" ] && fail "the save made a pictures folder"
    cmp -s "$photo" "$HOME/photo-before.jpg" || fail "the photo was changed"

    # Ctrl+O, then typing and Return at once open the picture typed.
    cp "$picture" "$HOME/second.jpg"
    for attempt in 1 2 3 4 5 6; do "$probe" key ctrl+o; "$probe" wait "Image Selection" 8000 && break; done
    wait_focus "Image Selection"
    "$probe" type "$HOME/second.jpg"
    "$probe" key Return
    wait_gone "Image Selection"
    title=second.jpg
    "$probe" wait "$title" 30000 || fail "typing a path in the open dialog at once opened nothing"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
quit)
    # Quitting with a changed slider asks: Cancel keeps the window, Don't Save quits without
    # writing, Save writes the picture and then quits. Unchanged, the close button quits at once
    # (the launch check). First, a second launch with another photo over the changed work asks
    # the same question (the second launch has ended, status 0, while it is open): Escape keeps
    # the work, "Don't Save" opens the photo.
    start_window_manager
    start_with_photo
    change_slider
    hand_over() {   # -> the question over the changed work is up, with the keyboard
        "$program" "$HOME/second.jpg" > "$HOME/second.log" 2>&1; status=$?
        [ "$status" -eq 0 ] || fail "second launch exit status $status: $(cat "$HOME/second.log")"
        "$probe" wait "Save changes?" 10000 || fail "a second launch over changed work asked nothing"
        wait_focus "Save changes?"
    }
    cp "$picture" "$HOME/second.jpg"
    hand_over
    "$probe" screenshot "$outdir/desktop-quit-opening-question.png"
    answer_question Escape "Save changes?"
    [ "$("$probe" count photo.jpg)" -eq 1 ] || fail "Cancel did not keep the work"
    hand_over
    before=$(renders)
    answer_question d "Save changes?"
    title=second.jpg
    "$probe" wait "$title" 10000 || fail "Don't Save did not open the handed-over photo"
    wait_renders $((before + 1))
    [ -e "$HOME/photo (1).jpg" ] && fail "Don't Save wrote a picture"
    # The new photo keeps the effect's settings: the slider goes back to its right end.
    before=$(renders)
    "$probe" drag $((panel + 15)) $((top + 92)) $((panel + 230)) $((top + 92))
    "$probe" move 0 0
    wait_renders $((before + 1))
    ask_to_quit
    "$probe" screenshot "$outdir/desktop-quit-question.png"
    answer_question Escape "Save changes?"
    kill -0 "$first" 2>/dev/null || fail "Cancel quit the program"
    before=$(renders)
    "$probe" key ctrl+z
    wait_renders $((before + 1))
    quit_without_saving
    [ -e "$HOME/photo (1).jpg" ] && fail "Don't Save wrote a picture"

    # Save: the normal save (its dialog proposes a free name), then the program ends.
    : > "$renders_log"
    start_with_photo
    change_slider
    ask_to_quit
    answer_question Return "Save changes?"
    "$probe" wait "Save Image Location" 60000 || fail "Save opened no save dialog"
    kill -0 "$first" 2>/dev/null || fail "the program ended before the save"
    click_chooser_button "Save Image Location" Save
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status after Save"
    [ -s "$HOME/photo (1).jpg" ] || fail "Save at quit wrote no picture"
    cmp -s "$photo" "$picture" || fail "the photo was changed"
    ;;
dialogs)
    # After every dialog, chooser, alert and call-out the keyboard is the workspace's again:
    # Ctrl+Z undoes the slider and Ctrl+Shift+Z redoes it, each with a preview, at once.
    start_window_manager
    start_with_photo
    change_slider
    # A key pressed while a preview is still being handed back would find the workspace busy:
    # as a user does, it is pressed once the window is at rest. It is pressed again only when the
    # program, at rest again, has shown no preview for it (a second press of a key that was only
    # late would undo or redo twice).
    press_until_render() {   # key what
        local before; before=$(renders)
        for attempt in 1 2 3 4 5 6; do
            wait_rest
            [ "$(renders)" -gt "$before" ] && return 0
            "$probe" key "$1"
            for i in $(seq 1 40); do [ "$(renders)" -gt "$before" ] && return 0; sleep 0.1; done
        done
        fail "$1 did not reach the workspace after $2"
    }
    keys_reach_workspace() {   # what-closed
        press_until_render ctrl+z "$1"
        press_until_render ctrl+shift+z "$1"
        echo "the keys reach the workspace after $1"
    }
    press_until_window() {   # key title
        for attempt in 1 2 3 4 5 6; do
            "$probe" key "$1"
            "$probe" wait "$2" 8000 && return 0
        done
        fail "$1 opened no \"$2\""
    }
    # Pop-ups inside the window have no title of their own: the canvas shows them.
    canvas_differs() {   # reference.png -> the canvas's mean difference from it
        "$probe" screenshot "$HOME/now.png"
        "$probe" difference "$1" "$HOME/now.png" $area
    }
    canvas_is() {   # reference.png changed|same -> sets d
        d=$(canvas_differs "$1")
        if [ "$2" = changed ]; then awk -v d="$d" 'BEGIN { exit !(d > 1.0) }'
        else awk -v d="$d" 'BEGIN { exit !(d < 0.5) }'; fi
    }
    wait_canvas() {   # reference.png changed|same what
        local d
        poll 60 canvas_is "$1" "$2" || fail "$3 did not $([ "$2" = changed ] && echo open || echo close) (difference $d)"
    }
    popup_opens() {   # what, then the command that opens it
        local what=$1; shift
        "$probe" move 0 0
        wait_rest
        "$probe" screenshot "$HOME/before.png"
        "$@"
        "$probe" move 0 0
        wait_canvas "$HOME/before.png" changed "$what"
        wait_rest
        "$probe" screenshot "$outdir/desktop-dialogs-$(echo "$what" | tr ' ' '-').png"
    }
    popup_closes() {   # what, then the command that closes it
        local what=$1; shift
        "$@"
        "$probe" move 0 0
        wait_canvas "$HOME/before.png" same "$what"
        keys_reach_workspace "$what"
    }
    in_window_popup() {   # what, then the command that opens it; Escape closes it
        popup_opens "$@"
        popup_closes "$1" "$probe" key Escape
    }

    press_until_window ctrl+s "Save Image Location"
    click_chooser_button "Save Image Location" Cancel
    wait_gone "Save Image Location"
    keys_reach_workspace "the save dialog"

    # The overwrite question, answered with Return: the photo is kept, the dialog stays.
    press_until_window ctrl+s "Save Image Location"
    read -r dx dy dw dh < <("$probe" geometry "Save Image Location")
    "$probe" click $((dx + dw / 2)) $((dy + dh - 64))   # the name box, above the buttons
    "$probe" key ctrl+a
    "$probe" type "$photo"
    "$probe" key Return
    "$probe" wait "File already exists" 10000 || fail "no question before replacing the photo"
    wait_focus "File already exists"
    "$probe" screenshot "$outdir/desktop-dialogs-overwrite.png"
    "$probe" key Return
    wait_gone "File already exists"
    cmp -s "$photo" "$picture" || fail "Return replaced the photo"
    [ "$("$probe" count "Save Image Location")" -eq 1 ] || fail "the save dialog closed after keeping the photo"
    click_chooser_button "Save Image Location" Cancel
    wait_gone "Save Image Location"
    keys_reach_workspace "the overwrite question"

    press_until_window ctrl+o "Image Selection"
    wait_focus "Image Selection"
    "$probe" key Escape
    wait_gone "Image Selection"
    keys_reach_workspace "the open dialog"

    ask_to_quit
    "$probe" key Escape
    wait_gone "Save changes?"
    keys_reach_workspace "the quit question"

    in_window_popup "the preset name dialog" "$probe" key ctrl+shift+s
    in_window_popup "the share menu" "$probe" click $((wx + 106)) $((top + 16))
    in_window_popup "the crop box" "$probe" click $((wx + 325)) $((top + 16))

    # A menu that does not open leaves these to look at: where the keyboard is; whether the
    # framework counts the program as the one in front (it closes a menu of a program in the
    # background as it opens); how many components are modal (a modal one takes the menu bar's
    # clicks); whether the menu bar still counts a menu as open (then it takes no click, but
    # opens another title's menu when the pointer moves onto it); and whether a click on the
    # canvas lets the menu open.
    menu_did_not_open() {   # menu-x
        local keyboard state other after
        keyboard=$("$probe" focus)
        state="in front: unknown; modal: unknown"
        if command -v gdb >/dev/null; then
            state=$(gdb -p "$first" -batch -ex "set language c++" \
                        -ex "print ((bool(*)()) 'juce::Process::isForegroundProcess()')()" \
                        -ex "print ((int(*)()) 'juce::Component::getNumCurrentlyModalComponents()')()" 2>/dev/null \
                    | sed -n 's/^\$1 = /in front: /p; s/^\$2 = /modal: /p' | paste -sd ';' | sed 's/;/; /')
        fi
        "$probe" move $((wx + 75)) $((wy + 10))   # onto Edit
        if poll 5 popup_up; then other="moving onto Edit opened its menu"; else other="moving onto Edit opened nothing"; fi
        "$probe" key Escape
        poll 5 popup_gone
        "$probe" click $((wx + 300)) $((top + 200))
        wait_rest
        "$probe" click $((wx + $1)) $((wy + 10))
        if poll 20 popup_up; then after="after a click on the canvas it opened"; else after="after a click on the canvas it did not open"; fi
        fail "the menu at $1 did not open (the keyboard is with \"$keyboard\"; $state; $other; $after)"
    }
    # A menu takes no click in its first quarter second (the framework's rule, so that the
    # release of the click that opened it picks nothing): the item is clicked once the menu has
    # been seen up for longer than that, which the menu was then whatever the machine's load.
    menu_item() {   # menu-x item-x item-y: opens a menu of the menu bar, then clicks its item
        "$probe" click $((wx + $1)) $((wy + 10))
        poll 60 popup_up || menu_did_not_open "$1"
        sleep 0.3
        "$probe" click $((wx + $2)) $((wy + $3))
    }
    # The about box (Help, its first item) closes on a click outside it.
    popup_opens "the about box" menu_item 209 230 34
    popup_closes "the about box" "$probe" click $((wx + 30)) $((top + 60))

    # The preferences (File, Preferences) close with their Done button.
    popup_opens "the preferences" menu_item 24 60 123
    popup_closes "the preferences" "$probe" click $((wx + 515)) $((top + 187))

    # Tab moves the keyboard round them, from Done, where it starts, to their third control,
    # "Show Tooltips", which Space turns off; Escape closes them.
    tooltips_setting() { grep -q "name=\"showToolTips\" val=\"$1\"" "$appdir/Morvane.plist"; }
    popup_opens "the preferences" menu_item 24 60 123
    for k in Tab Tab Tab space; do "$probe" key "$k"; done
    poll 60 tooltips_setting 0 || fail "Tab, Tab, Tab and Space in the preferences did not turn the tooltips off"
    popup_closes "the preferences" "$probe" key Escape

    # Return presses Done, the button drawn as the default, even with the keyboard on a check box
    # (it holds it after a click): "Show Tooltips", clicked on again, stays on.
    popup_opens "the preferences" menu_item 24 60 123
    "$probe" click $((wx + 322)) $((top + 81))
    poll 60 tooltips_setting 1 || fail "a click on \"Show Tooltips\" did not turn the tooltips on"
    popup_closes "the preferences" "$probe" key Return
    tooltips_setting 1 || fail "Return toggled \"Show Tooltips\""

    # "Replace Preset?", asked when a preset is saved under a name it already has: a window of its
    # own above the main window, whose Return keeps the preset (the file as it was) and brings
    # the name dialog back. The preset is saved from the painting as opened, the second time
    # from the changed one.
    preset_saved() { [ -n "$(find "$HOME" -name Mine.pre -size +0 2>/dev/null)" ]; }
    save_preset_named_mine() {
        popup_opens "the preset name dialog" "$probe" key ctrl+shift+s
        "$probe" type Mine
        "$probe" key Return
    }
    press_until_render ctrl+z "the preferences"
    save_preset_named_mine
    poll 60 preset_saved || fail "the preset was not saved"
    preset=$(find "$HOME" -name Mine.pre)
    cp "$preset" "$HOME/kept.pre"
    press_until_render ctrl+shift+z "the preset's save"
    save_preset_named_mine
    "$probe" wait "Replace Preset?" 10000 || fail "saving under a preset's name asked nothing"
    wait_focus "Replace Preset?"
    [ "$("$probe" transient "Replace Preset?")" = "$title" ] || fail "\"Replace Preset?\" is not transient for the main window"
    "$probe" screenshot "$outdir/desktop-dialogs-replace-preset.png"
    "$probe" key Return
    wait_gone "Replace Preset?"
    cmp -s "$preset" "$HOME/kept.pre" || fail "Return replaced the preset"
    wait_canvas "$HOME/before.png" changed "the preset name dialog, back after the question,"
    wait_rest
    popup_closes "the preset name dialog" "$probe" key Escape
    cmp -s "$preset" "$HOME/kept.pre" || fail "the preset was replaced"

    # The alert of a picture that cannot be opened closes with its button, on Return, and on
    # Space (its button holds the keyboard, even when the question box gave it back just before).
    # The picture is read before anything is asked: over the changed work the alert comes alone,
    # for a second launch naming the picture as for the open dialog, and no "Save changes?".
    printf 'not a picture' > "$HOME/broken.jpg"
    mkdir -p "$HOME/other"
    open_broken() {
        press_until_window ctrl+o "Image Selection"
        read -r dx dy dw dh < <("$probe" geometry "Image Selection")
        "$probe" click $((dx + dw / 2)) $((dy + dh - 64))
        "$probe" key ctrl+a
        "$probe" type "$HOME/broken.jpg"
        "$probe" key Return
        wait_gone "Image Selection"
    }
    hand_over_broken() { hand_over "$HOME/broken.jpg"; }
    asked_nothing() {
        [ "$("$probe" count "Save changes?")" -eq 0 ] || fail "opening broken.jpg over the changed work asked \"Save changes?\""
    }
    # A press while the alert still slides in is ignored, as it is for a user: pressed again.
    close_alert() {   # the press: a command
        for attempt in 1 2 3 4 5 6 7 8; do
            "$@"
            for i in $(seq 1 10); do
                awk -v d="$(canvas_differs "$HOME/before.png")" 'BEGIN { exit !(d < 0.5) }' && return 0
                sleep 0.1
            done
        done
    }
    popup_opens "the alert" hand_over_broken
    asked_nothing
    popup_closes "the alert" close_alert "$probe" click $((wx + ww / 2)) $((top + 139))
    popup_opens "the alert" open_broken
    asked_nothing
    popup_closes "the alert" close_alert "$probe" key Return
    ask_to_quit
    answer_question Escape "Save changes?"
    popup_opens "the alert" open_broken
    asked_nothing
    popup_closes "the alert" close_alert "$probe" key space
    quit_without_saving
    ;;
stacking)
    # Every dialog window is transient for the main window (WM_TRANSIENT_FOR), a question asked
    # from the save dialog for that dialog: the window manager keeps each above the window it
    # belongs to. A click on the main window's title bar (as one does to move it) once sent the
    # dialog behind it, where it could neither be seen nor take a key; now the dialog stays
    # above, the keyboard comes back to it and Escape closes it.
    start_window_manager
    start_with_photo
    change_slider
    transient_for() {   # dialog owner -> the dialog is marked transient for the owner
        local marked; marked=$("$probe" transient "$1")
        [ "$marked" = "$2" ] || fail "\"$1\" is transient for \"$marked\", not for \"$2\""
    }
    stacked_above() {   # dialog -> the window manager stacks the dialog above the main window
        "$probe" stacking | awk -v d="$1" -v m="$title" '$0 == m { mi = NR } $0 == d { di = NR } END { exit !(mi && di > mi) }'
    }
    click_title_bar() {   # the main window's title bar, drawn by the window manager above it;
                          # returns once the window manager has handled the click
        "$probe" click-activates $((wx + ww / 4)) $((wy - 8)) 10000 || fail "the title bar's click activated no window"
    }
    keeps_above() {   # dialog -> after a click on the main window's title bar the dialog is still
                      # above it and has the keyboard; Escape closes it
        stacked_above "$1" || fail "\"$1\" is not above the main window when it opens: $("$probe" stacking | tr '\n' '|')"
        click_title_bar
        "$probe" screenshot "$outdir/desktop-stacking-$(echo "$1" | tr ' ?' '-_').png"
        wait_focus "$1"
        stacked_above "$1" || fail "the title bar's click sent \"$1\" behind the main window: $("$probe" stacking | tr '\n' '|')"
        answer_question Escape "$1"
    }

    save_dialog
    transient_for "Save Image Location" "$title"
    keeps_above "Save Image Location"

    # Another program's window takes the keyboard and stands above the dialog; the main window's
    # close is refused under the dialog and brings it forward with the keyboard.
    save_dialog
    "$probe" window Elsewhere > "$HOME/elsewhere.log" 2>&1 &
    pids+=("$!")
    elsewhere=$!
    wait_focus Elsewhere
    "$probe" close "$title" || fail "could not send the close request"
    wait_focus "Save Image Location"
    stacked_above_other() { "$probe" stacking | awk '$0 == "Elsewhere" { e = NR } $0 == "Save Image Location" { d = NR } END { exit !(e && d > e) }'; }
    poll 60 stacked_above_other || fail "the close left the dialog under the other window: $("$probe" stacking | tr '\n' '|')"
    kill -0 "$first" 2>/dev/null || fail "the close under the dialog ended the program"
    kill "$elsewhere"
    answer_question Escape "Save Image Location"

    ask_to_quit
    transient_for "Save changes?" "$title"
    keeps_above "Save changes?"
    kill -0 "$first" 2>/dev/null || fail "Escape on the quit question quit the program"

    # "File already exists", asked from the Save button and kept with Escape: the keyboard is in the
    # name box again (it stayed on the button, where typing did nothing and Return asked again), so
    # another name is typed at once and saved.
    save_dialog
    "$probe" key ctrl+a
    "$probe" type "$photo"
    click_chooser_button "Save Image Location" Save
    "$probe" wait "File already exists" 10000 || fail "no question before replacing the photo"
    wait_focus "File already exists"
    transient_for "File already exists" "Save Image Location"
    transient_for "Save Image Location" "$title"
    stacked_above "File already exists" || fail "the question is not above the main window"
    answer_question Escape "File already exists"
    "$probe" key ctrl+a
    "$probe" type "$HOME/renamed.jpg"
    "$probe" key Return
    poll 60 test -s "$HOME/renamed.jpg" || fail "the name typed after keeping the photo was not saved (the keyboard is with \"$("$probe" focus)\")"
    wait_gone "Save Image Location"
    cmp -s "$photo" "$picture" || fail "the photo was changed"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
paint)
    # What the screen shows is what the program holds: the window appears painted, never empty
    # or under its class name; a tooltip that changes to the next button's tip leaves nothing of
    # the old one and is drawn whole; after the open dialog the menu bar is drawn active without
    # the pointer moving.
    start_window_manager
    photo=$HOME/photo.jpg
    cp "$picture" "$photo"
    title=photo.jpg
    "$probe" screenshot "$HOME/empty-screen.png"
    "$program" "$photo" > "$log" 2>&1 &
    first=$!
    pids+=("$first")
    # The first screen with the window on it: the window is painted (not black), with the
    # picture's name as its title.
    end=$((SECONDS + 60))
    until shown "$title"; do
        [ "$("$probe" count QuorMainWindow)" -eq 0 ] || fail "the window showed the title QuorMainWindow"
        [ "$("$probe" count Morvane)" -eq 0 ] || fail "the window showed before the picture named at start was open"
        [ "$SECONDS" -ge "$end" ] && fail "no window titled $title"
        sleep 0.05
    done
    "$probe" screenshot "$HOME/first-frame.png"
    cp "$HOME/first-frame.png" "$outdir/desktop-paint-first-frame.png"
    painted=$("$probe" difference "$HOME/empty-screen.png" "$HOME/first-frame.png" $("$probe" geometry "$title"))
    echo "first frame: mean difference from the empty screen $painted"
    awk -v d="$painted" 'BEGIN { exit !(d > 20) }' || fail "the window first showed empty ($painted)"
    wait_renders 1
    locate_window
    wait_settled
    band="$wx $wy $ww 160"   # the menu bar, the toolbar and the tooltips below it
    shot() { "$probe" screenshot "$1"; }
    differs() { awk -v d="$("$probe" difference "$1" "$2" $band)" 'BEGIN { exit !(d > 0.05) }'; }
    looks_like() { shot "$2"; ! differs "$1" "$2"; }   # reference result
    tip_held() {   # reference result -> a tooltip is up, the band differs from the reference, and
                   # it looks as it did at the last look (the tip has opened or changed, whole)
        if [ "$("$probe" popups)" -ge 1 ]; then
            shot "$2"
            if differs "$1" "$2" && [ -f "$HOME/last.png" ] && ! differs "$HOME/last.png" "$2"; then return 0; fi
            cp "$2" "$HOME/last.png"
        else
            rm -f "$HOME/last.png"
        fi
        return 1
    }
    settled_change() {   # reference result -> waits until the tip has opened or changed and holds still
        rm -f "$HOME/last.png"
        poll 60 tip_held "$1" "$2" || fail "the tooltip did not show"
    }
    # Tips show only for the program in front, once the window manager has handed it the
    # keyboard; the reference is the band at rest with the pointer away.
    wait_focus "$title"
    "$probe" move 0 0
    wait_rest
    poll 60 still $band || fail "the toolbar did not hold still with the pointer away"
    shot "$HOME/plain.png"
    redo_x=$((wx + 634)) compare_x=$((wx + 697)) button_y=$((top + 15))
    "$probe" move $redo_x $button_y
    settled_change "$HOME/plain.png" "$HOME/redo-tip.png"
    "$probe" move $compare_x $button_y
    settled_change "$HOME/redo-tip.png" "$HOME/changed-tip.png"
    cp "$HOME/changed-tip.png" "$outdir/desktop-paint-changed-tooltip.png"
    # The same tip shown fresh, from a pointer that comes from outside.
    "$probe" move 0 0
    poll 60 looks_like "$HOME/plain.png" "$HOME/now.png" || fail "the tooltip stayed on screen after the pointer left"
    "$probe" move $compare_x $button_y
    settled_change "$HOME/plain.png" "$HOME/fresh-tip.png"
    cp "$HOME/fresh-tip.png" "$outdir/desktop-paint-fresh-tooltip.png"
    differs "$HOME/changed-tip.png" "$HOME/fresh-tip.png" \
        && fail "the changed tooltip is not drawn as the same tip shown fresh (old tip left on screen or the new one cut)"

    # The open dialog, closed with Escape while the pointer rests outside the menu bar.
    "$probe" move $((wx + ww / 3)) $((wy + wh / 2))
    wait_rest
    shot "$HOME/before-open.png"
    "$probe" key ctrl+o
    "$probe" wait "Image Selection" 60000 || fail "Ctrl+O opened no open dialog"
    wait_focus "Image Selection"
    "$probe" key Escape
    wait_gone "Image Selection"
    band="$wx $wy $ww 24"   # the menu bar
    poll 60 looks_like "$HOME/before-open.png" "$HOME/after-open.png"; drawn=$?
    cp "$HOME/after-open.png" "$outdir/desktop-paint-after-open-dialog.png"
    [ "$drawn" -eq 0 ] || fail "the menu bar is not drawn as before the open dialog"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status"
    ;;
bell)
    # A file that is no picture, handed over by a second launch: the running program says so in
    # an alert. A click beside the alert rings the display's bell, which the X server reports.
    head -c 4096 /dev/urandom > "$HOME/broken.jpg"
    start_first
    "$program" "$HOME/broken.jpg" > "$HOME/second.log" 2>&1 || fail "second launch exit status $?"
    read -r wx wy ww wh < <("$probe" geometry "$title") || fail "no window geometry"
    # The empty style browser at the bottom: a click there does nothing of its own. The alert may
    # still be on its way in, and a click before it is up rings nothing: tried again.
    attempt=0
    click_rings() { attempt=$((attempt + 1)); "$probe" click-bell $((wx + ww / 3 + attempt % 20)) $((wy + wh - 30)) 1000; }
    poll 60 click_rings; rang=$?
    "$probe" screenshot "$outdir/desktop-bell.png"
    [ "$rang" -eq 0 ] || fail "a click beside the alert rang no bell (the screen: $outdir/desktop-bell.png)"
    grep -q $'\a' "$log" && fail "the alert sound went to the terminal"
    # Ctrl+C in the terminal it was started from ends the program as a quit does, the alert up.
    kill -INT "$first"
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status after Ctrl+C"
    grep -q 'name="lastVersionNumber"' "$appdir/Morvane.plist" || fail "settings not written at Ctrl+C"
    ;;
threads)
    # Under a limit of one process the framework's timer thread cannot start, and the window
    # once showed nothing and waited forever: it says so on one line and exits 1. The limit binds
    # no root process, so as root the program runs as another user.
    if [ "$(id -u)" -eq 0 ]; then
        chmod 755 "$HOME" && cp "$XAUTHORITY" "$HOME/xauth" && chown -R 65534:65534 "$HOME" \
            || fail "could not give the home folder to another user"
        as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env XAUTHORITY="$HOME/xauth")
    else
        as_user=()
    fi
    # The address checker's runtime starts threads of its own (its leak check at exit among
    # them), which the limit refuses as well: the Release build runs this check.
    if nm "$program" 2>/dev/null | grep -q ' __asan_init'; then
        echo "SKIP: the address checker's runtime cannot run under a limit of one process"; cleanup; exit 77
    fi
    "${as_user[@]}" prlimit --nproc=1 -- "$program" > "$log" 2>&1 &
    limited=$!
    pids+=("$limited")
    wait_exit "$limited" 60
    [ "$status" -eq 1 ] || fail "exit status $status under a process limit"
    [ "$(wc -l < "$log")" -eq 1 ] && grep -q "^morvane: the window cannot run: .*thread" "$log" || fail "no line saying why"
    ls "$HOME/.config/QuorbixCommon/CrashDumps/"crash-* 2>/dev/null && fail "a crash report was written"
    ;;
names)
    # A folder, a HOME, XDG_DATA_HOME, XDG_DATA_DIRS and MORVANE_LOG holding "\xe0." (a 0xe0 that
    # nothing continues: the framework's UTF-8 reading took it for the end of the text and
    # copied the rest on, past its buffer when more than a few bytes follow, as here). The program is installed beside its pack in such a folder and
    # started from there as ./morvane, without MORVANE_ASSET_PACK, as a user's is; its window
    # names the picture readably. A second launch from another folder hands over "~photo.jpg",
    # a name beginning with "~", which the window opens.
    bad=$(printf 'caf\xe9\xe0. summer photos')
    dir="$HOME/$bad" lhome="$HOME/home $bad"
    mkdir -p "$dir" "$lhome" "$HOME/data $bad" "$HOME/share $bad" "$HOME/logs $bad" "$HOME/other" || fail "could not make the folders"
    ln "$program" "$dir/morvane" 2>/dev/null || cp "$program" "$dir/morvane" || fail "could not install the program"
    ln -s "$(dirname "$program")/Morvane.bin" "$dir/Morvane.bin"
    cp "$picture" "$dir/voil$(printf '\xe0').jpg" && cp "$picture" "$HOME/other/~photo.jpg" || fail "could not copy the pictures"
    unset MORVANE_ASSET_PACK
    renders_log="$HOME/logs $bad/morvane.log"
    latin_env=(env HOME="$lhome" XDG_DATA_HOME="$HOME/data $bad" XDG_DATA_DIRS="$HOME/share $bad:/usr/share" MORVANE_LOG="$renders_log")
    title=$(printf 'voil\xc3\xa0.jpg')   # the Latin-1 byte shown as the letter it stands for
    (cd "$dir" && exec "${latin_env[@]}" ./morvane "voil$(printf '\xe0').jpg") > "$log" 2>&1 &
    first=$!
    pids+=("$first")
    "$probe" wait "$title" 30000 || fail "no window titled $title"
    wait_renders 1
    [ -f "$lhome/.config/Morvane/Morvane.lock" ] || fail "the lock is not in the Latin-1 home"
    (cd "$HOME/other" && "${latin_env[@]}" "$dir/morvane" "~photo.jpg") > "$HOME/second.log" 2>&1 \
        || fail "second launch exit status $?: $(cat "$HOME/second.log")"
    title="~photo.jpg"
    "$probe" wait "$title" 10000 || fail "the window did not open the handed-over ~photo.jpg (second launch: $(cat "$HOME/second.log"))"
    wait_renders 2
    "$probe" screenshot "$outdir/desktop-names.png"
    close_program "$first"
    [ "$status" -eq 0 ] || fail "exit status $status after the close button"
    [ -s "$log" ] && fail "the program said: $(cat "$log")"
    ls "$lhome/.config/QuorbixCommon/CrashDumps/"crash-* 2>/dev/null && fail "a crash report was written"
    [ "$(ls "$lhome/.config/Morvane/EffectPresets/Morvane" | wc -l)" -eq 64 ] || fail "the styles were not installed in the Latin-1 home"
    grep -q 'name="lastVersionNumber"' "$lhome/.config/Morvane/Morvane.plist" || fail "the settings were not written in the Latin-1 home"
    ;;
signals)
    # A closed terminal (SIGHUP) or a log-out (SIGTERM) ends the window as Ctrl+C does: a save
    # under way finishes, whole; the settings are written; the run folder goes; exit status 0.
    # A second signal during the shutdown changes nothing.
    start_window_manager
    start_with_photo
    [ -n "$(ls -d "$cachedir"/run-* 2>/dev/null)" ] || fail "no run folder while the window runs"
    # A second launch opens another photo, which the settings note a few seconds later: the
    # signal comes before that, so only the shutdown writes it.
    cp "$picture" "$HOME/second.jpg"
    "$program" "$HOME/second.jpg" > "$HOME/second.log" 2>&1 || fail "second launch exit status $?"
    title=second.jpg
    "$probe" wait "$title" 30000 || fail "the handed-over photo did not open"
    kill -HUP "$first"
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status after SIGHUP"
    ls -d "$cachedir"/run-* 2>/dev/null && fail "the run folder was left behind after SIGHUP"
    grep -qF "name=\"ImagePath\" val=\"$HOME/second.jpg\"" "$appdir/Morvane.plist" || fail "the settings were not written at SIGHUP"

    # A photo whose painting takes a while to write: SIGTERM, then Ctrl+C, come the moment the
    # temporary file is made beside it.
    photo=$HOME/large.png
    python3 "$(dirname "$0")/png_fixture.py" make 1600 1000 "$photo" || fail "no large photo"
    title=large.png
    : > "$renders_log"
    start_first "$photo"
    wait_renders 1
    locate_window
    wait_settled
    wait_focus "$title"
    save_dialog 20000
    python3 "$(dirname "$0")/signal_on_create.py" "$HOME" .morvane- 120 "$first" TERM INT > "$HOME/signals.log" 2>&1 &
    watcher=$!
    pids+=("$watcher")
    poll 30 grep -q watching "$HOME/signals.log" || fail "the watch for the temporary file did not start"
    "$probe" key Return
    wait "$watcher" || fail "the save wrote no temporary file: $(cat "$HOME/signals.log"); $(ls -a "$HOME" | tr "\n" " ")"
    grep -q "^sent while" "$HOME/signals.log" || echo "note: the save had ended when the signals came"
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM during a save"
    out="$HOME/large (1).png"
    python3 "$(dirname "$0")/png_fixture.py" check "$out" 1600 1000 || fail "the saved picture is not whole"
    compgen -G "$HOME/.morvane-*.tmp" > /dev/null && fail "a temporary file was left: $(ls -a "$HOME" | grep morvane)"
    ls -d "$cachedir"/run-* 2>/dev/null && fail "the run folder was left behind after SIGTERM"
    grep -qF "name=\"ImagePath\" val=\"$photo\"" "$appdir/Morvane.plist" || fail "the settings are not whole after SIGTERM"
    ;;
handover)
    # A second launch while the save's dialog or a "Save changes?" question is open waits until
    # it has ended. The save writes the painting with its own photo's Exif (the date it was
    # taken), and the handed-over photo opens after it; of two launches under the quit question
    # the last one opens, and Save there, then Escape in the dialog, keeps the window.
    start_window_manager
    pil=/usr/bin/python3   # Debian's, with python3-pil (scripts/setup.sh installs it)
    exif_photo() {   # target date -> the picture with an Exif block saying it was taken then
        "$pil" - "$picture" "$1" "$2" <<'PY' || fail "could not make $1"
import sys
from PIL import Image
source, target, taken = sys.argv[1:4]
exif = Image.Exif()
exif[0x010F] = "Morvane"
exif[0x8769] = {0x9003: taken}
Image.open(source).save(target, quality=92, exif=exif.tobytes())
PY
    }
    taken() {   # file -> its Exif DateTimeOriginal
        "$pil" -c 'import sys; from PIL import Image; print(Image.open(sys.argv[1]).getexif().get_ifd(0x8769).get(0x9003, "none"))' "$1"
    }
    mkdir -p "$HOME/other"
    exif_photo "$HOME/photo.jpg" "2001:01:01 10:00:00"
    exif_photo "$HOME/other/second.jpg" "2002:02:02 20:00:00"
    exif_photo "$HOME/other/third.jpg" "2003:03:03 03:00:00"
    exif_photo "$HOME/other/fourth.jpg" "2004:04:04 04:00:00"
    title=photo.jpg
    start_first "$HOME/photo.jpg"
    wait_renders 1
    locate_window
    wait_settled
    # Changed work, saved with Ctrl+S: the hand-over under the dialog once switched the photo
    # (or asked "Save changes?" over the dialog).
    change_slider
    save_dialog
    hand_over "$HOME/other/second.jpg"
    [ "$("$probe" count "Save changes?")" -eq 0 ] || fail "a question opened over the save dialog"
    [ "$("$probe" count photo.jpg)" -eq 1 ] || fail "the photo under the save dialog was switched"
    "$probe" screenshot "$outdir/desktop-handover-under-the-dialog.png"
    before=$(renders)
    "$probe" key Return
    out="$HOME/photo (1).jpg"
    poll 60 test -s "$out" || fail "nothing was written: $(ls "$HOME")"
    wait_gone "Save Image Location"
    title=second.jpg
    "$probe" wait "$title" 30000 || fail "the handed-over photo did not open after the save"
    [ "$("$probe" count "Save changes?")" -eq 0 ] || fail "the saved work was asked about"
    [ "$(taken "$out")" = "2001:01:01 10:00:00" ] || fail "the painting of photo.jpg was saved with the Exif of the photo taken $(taken "$out")"

    # Changed again, then the quit question: two launches under it ask nothing more, and Save,
    # then Escape in the dialog, keeps the window. Then the last launch asks its own question:
    # Save writes the painting with second.jpg's Exif, and fourth.jpg opens.
    wait_renders $((before + 1))
    wait_settled
    # The new photo keeps the effect's settings: the slider goes back to its right end.
    before=$(renders)
    "$probe" drag $((panel + 15)) $((top + 92)) $((panel + 230)) $((top + 92))
    "$probe" move 0 0
    wait_renders $((before + 1))
    ask_to_quit
    hand_over "$HOME/other/third.jpg"
    hand_over "$HOME/other/fourth.jpg"
    [ "$("$probe" count "Save changes?")" -eq 1 ] || fail "$("$probe" count "Save changes?") questions are open"
    [ "$("$probe" count second.jpg)" -eq 1 ] || fail "the photo under the quit question was switched"
    "$probe" screenshot "$outdir/desktop-handover-under-the-quit-question.png"
    answer_question Return "Save changes?"
    "$probe" wait "Save Image Location" 60000 || fail "Save opened no save dialog"
    wait_focus "Save Image Location"
    "$probe" key Escape
    wait_gone "Save Image Location"
    kill -0 "$first" 2>/dev/null || fail "Escape in the quit question's save dialog quit the program"
    "$probe" wait "Save changes?" 30000 || fail "the handed-over photo did not ask before replacing the changed work"
    wait_focus "Save changes?"
    [ "$("$probe" count "Save changes?")" -eq 1 ] || fail "$("$probe" count "Save changes?") questions are open"
    answer_question Return "Save changes?"
    "$probe" wait "Save Image Location" 60000 || fail "Save opened no save dialog"
    wait_focus "Save Image Location"
    "$probe" key Return
    out="$HOME/other/second (1).jpg"
    poll 60 test -s "$out" || fail "nothing was written: $(ls "$HOME/other")"
    wait_gone "Save Image Location"
    title=fourth.jpg
    "$probe" wait "$title" 30000 || fail "the last handed-over photo did not open after the save"
    [ "$(taken "$out")" = "2002:02:02 20:00:00" ] || fail "the painting of second.jpg was saved with the Exif of the photo taken $(taken "$out")"
    "$probe" screenshot "$outdir/desktop-handover-last-opened.png"

    # A launch naming a file that does not exist: the alert drawn inside the window says so, and
    # holds the window as a dialog of its own does. Tab changes nothing on screen; Alt+F4, the
    # window manager's close, leaves the program running and rings the bell, as a click beside
    # the alert does (the bell also says the program has handled the keys up to it). Once Escape
    # has closed the alert, Alt+F4 ends the program with status 0: the work is saved. The window
    # is compared above the canvas's bottom, where the notice of the save may still show.
    "$probe" move 0 0
    wait_rest
    "$probe" screenshot "$HOME/before-alert.png"
    hand_over "$HOME/other/missing.jpg"
    poll 60 band_is "$HOME/before-alert.png" changed || fail "no alert said that missing.jpg does not exist (difference $d)"
    wait_rest
    "$probe" screenshot "$HOME/alert.png"
    "$probe" key Tab
    "$probe" key-bell Alt_L+F4 30000 || fail "Alt+F4 under the alert rang no bell"
    ended && fail "Alt+F4 under the alert ended the program"
    wait_rest
    band_is "$HOME/alert.png" same || fail "Tab changed the window under the alert (difference $d)"
    "$probe" screenshot "$outdir/desktop-handover-alert.png"
    "$probe" key Escape
    poll 60 band_is "$HOME/before-alert.png" same || fail "Escape did not close the alert (difference $d)"
    # The alert lets go of the window a moment after it has slid out: a close before that rings
    # the bell again, and is made again.
    for attempt in 1 2 3 4 5 6; do
        wait_rest
        close_answer key-bell Alt_L+F4 || break
    done
    wait_exit "$first" 60
    [ "$status" -eq 0 ] || fail "exit status $status after Alt+F4"
    ;;
keys)
    # Alt+F4, the window manager's close, made as a hand makes it: Alt held down while F4 is
    # pressed and released, Alt let go once the close has come. A window manager may keep that
    # release (here the probe takes it, holding the keyboard as it comes); the window's modifier
    # keys are the keyboard's all the same, so Escape and the key commands act as before.
    start_window_manager
    mkdir -p "$HOME/other"
    alt_f4() {   # a held Alt and F4; waits for the bell of the refused close when told "bell"
        "$probe" key-down Alt_L
        if [ "${1:-}" = bell ]; then "$probe" key-bell F4 30000; else "$probe" key F4; fi
        local rang=$?
        "$probe" key-up-taken Alt_L || fail "the probe could not take the keyboard to release Alt"
        return $rang
    }
    quit_with_alt_f4() {   # once the dialog has let go of the window, Alt+F4 ends the program
        for attempt in 1 2 3 4 5 6; do
            wait_rest
            "$probe" key Alt_L+F4
            poll 10 ended && break
        done
        wait_exit "$first" 60
        [ "$status" -eq 0 ] || fail "exit status $status after Alt+F4 $1"
    }
    refused_close_then_escape() {   # what: the dialog is up and at rest; Alt+F4 and the title
                                    # bar's close ring, Escape closes it
        alt_f4 bell || fail "Alt+F4 over $1 rang no bell"
        ended && fail "Alt+F4 over $1 ended the program"
        "$probe" close-bell "$title" 30000 || fail "the title bar's close over $1 rang no bell"
        ended && fail "the title bar's close over $1 ended the program"
        wait_rest
        band_is "$HOME/open.png" same || fail "Alt+F4 changed the window under $1 (difference $d)"
        "$probe" key Escape
        poll 60 band_is "$HOME/before.png" same || fail "Escape did not close $1 after Alt+F4 (difference $d)"
        quit_with_alt_f4 "once $1 had closed"
    }

    # Each dialog drawn inside the window, opened over the photo: the alert of a launch naming a
    # missing file, the preferences (File, Preferences), and the pop-ups of the toolbar, the
    # share menu (its second button) and the crop box, whose click beside is quiet but whose
    # refused close rings as every other dialog's does.
    open_alert() { hand_over "$HOME/other/missing.jpg"; }
    open_preferences() {
        "$probe" click $((wx + 24)) $((wy + 10))
        poll 60 popup_up || fail "the File menu did not open"
        sleep 0.3   # a menu takes no click in its first quarter second
        "$probe" click $((wx + 60)) $((wy + 123))
    }
    open_share_menu() { "$probe" click $((wx + 106)) $((top + 16)); }
    open_crop_box() { "$probe" click $((wx + 325)) $((top + 16)); }
    for dialog in "the alert:open_alert" "the preferences:open_preferences" \
                  "the share menu:open_share_menu" "the crop box:open_crop_box"; do
        start_with_photo
        "$probe" move 0 0
        wait_rest
        "$probe" screenshot "$HOME/before.png"
        ${dialog#*:}
        "$probe" move 0 0
        poll 60 band_is "$HOME/before.png" changed || fail "${dialog%%:*} did not open (difference $d)"
        wait_rest
        "$probe" screenshot "$HOME/open.png"
        refused_close_then_escape "${dialog%%:*}"
    done

    # The save dialog closed with Escape, at once Alt+F4: the close asks "Save changes?", whose
    # Escape keeps the window; Ctrl+S then opens the save dialog again.
    start_with_photo
    change_slider
    save_dialog
    "$probe" key Escape
    wait_gone "Save Image Location"
    wait_focus "$title"
    alt_f4
    "$probe" wait "Save changes?" 60000 || fail "Alt+F4 with changes asked nothing"
    wait_focus "Save changes?"
    wait_rest
    answer_question Escape "Save changes?"
    ended && fail "Escape in the quit question ended the program"
    wait_rest
    "$probe" key ctrl+s
    "$probe" wait "Save Image Location" 30000 || fail "Ctrl+S after Alt+F4 and the quit question opened no save dialog"
    wait_focus "Save Image Location"
    "$probe" key Escape
    wait_gone "Save Image Location"
    quit_without_saving
    ;;
*)
    echo "unknown mode $mode"; exit 2 ;;
esac

cleanup
[ $skip -eq 1 ] && exit 77
echo "PASS"
exit 0
