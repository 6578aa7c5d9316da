#!/bin/bash
# Runs a command under an X server of its own, which ends with it.
#   own-display.sh WIDTHxHEIGHT command [arguments...]
# The server (Xvfb, one screen of that size at 24 bits) takes a display number from 100 up (a
# user's own display is a low one, and the framework falls back to :0 where none is named); one
# taken meanwhile by another server makes it try the next, so any number of these start side by
# side without racing for a number. The command gets DISPLAY and MORVANE_TEST_DISPLAY naming
# that display (a test program keeps only a display named so) and XAUTHORITY holding its cookie;
# whatever display the caller had is not used. Exits with the command's status, or 1 when no
# server could be started.
set -u
size=$1
shift

folder=$(mktemp -d "${TMPDIR:-/tmp}/own-display.XXXXXX") || exit 1
server= child=
finish() {
    [ -n "$child" ] && kill "$child" 2>/dev/null
    [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$folder"
}
trap finish EXIT
trap 'exit 143' TERM INT HUP

# The server takes every cookie of its authority file, whatever display the entry names; the
# client looks its cookie up by the display's number, known once the server has started.
cookie=$(mcookie) || exit 1
: > "$folder/server" && : > "$folder/client" && xauth -q -f "$folder/server" add :0 . "$cookie" || exit 1

# A number another server holds makes Xvfb end without saying it is ready: the next is tried.
number=$((100 + $$ % 400))
for attempt in $(seq 1 100); do
    rm -f "$folder/number"
    mkfifo "$folder/number" || exit 1
    Xvfb ":$number" -displayfd 3 -auth "$folder/server" -nolisten tcp -noreset -screen 0 "${size}x24" \
        3> "$folder/number" > "$folder/server.log" 2>&1 &
    server=$!
    # The number arrives once the server accepts clients; a server that fails closes the pipe
    # without one.
    read -r ready < "$folder/number"
    [ -n "$ready" ] && break
    wait "$server" 2>/dev/null
    server=
    number=$((number + 1))
done
if [ -z "$server" ]; then
    echo "own-display.sh: Xvfb did not start:" >&2
    cat "$folder/server.log" >&2
    exit 1
fi

xauth -q -f "$folder/client" add ":$number" . "$cookie" || exit 1
export DISPLAY=":$number" MORVANE_TEST_DISPLAY=":$number" XAUTHORITY="$folder/client"
unset WAYLAND_DISPLAY

# In the background, so that a signal to this script (a time-out) ends the command and the server.
"$@" &
child=$!
wait "$child"
status=$?
child=
exit "$status"
