#!/bin/sh
# Runs a test on an X server of its own with two screens (Qt sees each as a screen of its own).
# Exits 77, a skip, where the machine has no Xvfb.
set -eu
command -v Xvfb >/dev/null 2>&1 || { echo "no Xvfb: skipped" >&2; exit 77; }
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x720x24 -screen 1 1024x768x24 -nolisten tcp \
    3>"$dir/display" >/dev/null 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$dir"' EXIT
# The server writes its display number once it takes connections.
while [ ! -s "$dir/display" ]; do
    if ! kill -0 "$server" 2>/dev/null; then
        cat "$dir/log" >&2
        exit 77
    fi
    sleep 0.05
done
DISPLAY=":$(head -n 1 "$dir/display")" "$@"
