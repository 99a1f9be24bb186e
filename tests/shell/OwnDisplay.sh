#!/bin/sh
# Runs a test on an X server of its own. Tests that need the keyboard focus (shortcuts, window
# activation) cannot share a display with other tests: without a window manager, whichever
# process asked last has the focus.
set -eu
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
# The server writes its display number once it takes connections.
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
