#!/usr/bin/env bash
# End to end, on the real application: version 1.0 installed into a temporary folder updates
# itself to 1.1 over loopback HTTPS through "Check for Updates…" and "Download & Install";
# then packages with no signature, a wrong one and one by another key are each refused, with
# 1.0 still installed byte for byte and still running.
#
#   tests/update/e2e/run.sh [BUILD_DIR]     (default: build/, configured and built already)
#
# Exits with 77 (skipped) without root or a tool it needs. TARNWICK_E2E_LOGS=DIR keeps the
# application's logs there.
#
# Needs: the shell's install rules and CPack package, its "Check for Updates…" entry wired to
# the checker and the checker's alerts shown (showUpdateAlerts), `tarnwick --version`; root
# (the test authority is trusted only inside a private mount namespace, over /etc/ssl/certs);
# Xvfb, xdotool, xwd, openssl, python3.
#
# Cost: one build, two versions. Only the translation units of the version, the feed address
# and the update key differ between 1.0 and 1.1, so both come from BUILD_DIR's own objects:
# the script sets those cache values, rebuilds (a few compiles and the relinks), packages 1.1
# with CPack, sets 1.0, relinks the two executables and installs them, and puts the cache
# values back on exit, rebuilding the two executables with them.
#
# Every step waits for what it needs to see (a window mapped, drawn or focused, a line in the
# log, a process gone), each with a generous cap, never for a fixed time. One X server of its
# own serves every run and outlives the applications: it goes only after they have ended.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/../../.." && pwd)"
build="$(cd "${1:-$src/build}" && pwd)"
# The shell's cache names for the version and the feed address.
version_setting="${TARNWICK_E2E_VERSION_SETTING:-TARNWICK_VERSION}"
feed_setting="${TARNWICK_E2E_FEED_SETTING:-TARNWICK_UPDATE_FEED_URL}"
key_setting=TARNWICK_UPDATE_PUBLIC_KEY

[ "$(id -u)" -eq 0 ] || { echo "e2e: needs root for a private mount namespace" >&2; exit 77; }
for tool in Xvfb xdotool xwd openssl python3 unshare cpack; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing" >&2; exit 77; }
done

work="$(mktemp -d)"
apps=()
xserver=""
feed_server=""
cache_changed=""
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
had_cache() { grep -q "^$1:" "$build/CMakeCache.txt"; }
restore_args=()
for name in "$version_setting" "$feed_setting" "$key_setting"; do
    if had_cache "$name"; then restore_args+=("-D$name=$(cache_value "$name")"); else restore_args+=("-U$name"); fi
done

# The log of the application on show, whose end a failure prints.
app_log=""
log() { echo "e2e: $*" >&2; }
fail() {
    echo "e2e: FAILED: $*" >&2
    [ -z "$app_log" ] || { echo "e2e: the end of $(basename "$app_log"):" >&2; tail -n 5 "$app_log" >&2; }
    exit 1
}

# Runs the command every tenth of a second until it succeeds; fails after `cap` seconds.
wait_for() {
    local cap="$1" what="$2"
    shift 2
    local deadline=$((SECONDS + cap))
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "waited $cap seconds for $what"
        sleep 0.1
    done
}
# A process that has not ended (a zombie has).
alive() {
    local state
    state="$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)" || return 1
    [ -n "$state" ] && [ "$state" != Z ]
}
gone() { ! alive "$1"; }
# Forgets an application that has ended (its process id may be taken again), reaping it.
forget_app() {
    wait "$1" 2>/dev/null || true
    local kept=() pid
    for pid in "${apps[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    apps=("${kept[@]}")
}
# Asks an application to end (it saves and closes on SIGTERM) and waits until it has.
end_app() {
    kill "$1" 2>/dev/null || true
    local deadline=$((SECONDS + 60))
    while alive "$1" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    if alive "$1"; then
        log "process $1 still runs 60 seconds after SIGTERM: killed"
        kill -KILL "$1" 2>/dev/null || true
    fi
    forget_app "$1"
}

cleanup() {
    # The applications before their X server: Xlib ends one whose display goes first from
    # its render thread, which then tears Qt down from the wrong thread.
    for pid in "${apps[@]}"; do end_app "$pid"; done
    if [ -n "$xserver" ]; then kill "$xserver" 2>/dev/null || true; wait "$xserver" 2>/dev/null || true; fi
    if [ -n "$feed_server" ]; then kill "$feed_server" 2>/dev/null || true; wait "$feed_server" 2>/dev/null || true; fi
    if [ -n "$cache_changed" ]; then
        # The two executables back to the folder's own settings, for what runs them next.
        if ! { cmake -S "$src" -B "$build" "${restore_args[@]}" >/dev/null &&
            cmake --build "$build" --target tarnwick tarnwick-cli >/dev/null; }; then
            log "tarnwick could not be rebuilt with the folder's own settings"
        fi
    fi
    if [ -n "${TARNWICK_E2E_LOGS:-}" ] && mkdir -p "$TARNWICK_E2E_LOGS"; then
        cp "$work"/*.log "$TARNWICK_E2E_LOGS"/ 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Keys, the test authority and the server's certificate.
openssl genpkey -algorithm ed25519 -out "$work/release.pem" 2>/dev/null
openssl genpkey -algorithm ed25519 -out "$work/stranger.pem" 2>/dev/null
public_key="$(openssl pkey -in "$work/release.pem" -pubout -outform DER | base64 -w0)"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/ca.key" \
    -out "$work/ca.pem" -days 2 -subj "/CN=Tarnwick Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$work/server.key" \
    -out "$work/server.csr" -subj "/CN=127.0.0.1" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$work/ext"
openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -CAcreateserial \
    -out "$work/server.pem" -days 2 -extfile "$work/ext" 2>/dev/null
# The system's authorities plus the test one, for the application's namespace only.
mkdir -p "$work/certs"
cp -a /etc/ssl/certs/. "$work/certs/"
cp "$work/ca.pem" "$work/certs/tarnwick-e2e-ca.pem"
openssl rehash "$work/certs" 2>/dev/null

# The feed server takes a free port itself and says which; it also ends when the script
# closes its standard input (descriptor 9).
mkdir -p "$work/www"
mkfifo "$work/server.in"
python3 "$src/tests/update/support/feed_server.py" --root "$work/www" --cert "$work/server.pem" \
    --key "$work/server.key" <"$work/server.in" >"$work/server.out" &
feed_server=$!
exec 9>"$work/server.in"
wait_for 30 "the feed server's port" grep -q '^PORT ' "$work/server.out"
port="$(sed -n 's/^PORT //p' "$work/server.out")"
feed_url="https://127.0.0.1:$port/files/feed.json"

# 1.1: build and package.
log "building 1.1 into $build"
cache_changed=1
cmake -S "$src" -B "$build" "-D$version_setting=1.1" "-D$feed_setting=$feed_url" \
    "-D$key_setting=$public_key" >/dev/null
cmake --build "$build" --target tarnwick tarnwick-cli
(cd "$build" && cpack -G TGZ -B "$work/package" >/dev/null)
package="$work/package/Tarnwick-1.1-Linux.tar.gz"
[ -f "$package" ] || fail "CPack made no $package"
cp "$package" "$work/www/"

# 1.0: relink and install.
log "building and installing 1.0"
cmake -S "$src" -B "$build" "-D$version_setting=1.0" >/dev/null
cmake --build "$build" --target tarnwick tarnwick-cli
cmake --install "$build" --prefix "$work/pristine/Tarnwick" >/dev/null
[ "$(cat "$work/pristine/Tarnwick/VERSION")" = "1.0" ] || fail "the installed VERSION is not 1.0"

# An X server of its own: it picks a free display and names it once it takes connections.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.out" 9>&- &
xserver=$!
wait_for 30 "the X server" test -s "$work/display"
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# The feed for one case: the package signed by `key`, or `none`.
write_feed() {
    local key="$1" signature=""
    if [ "$key" = "wrong" ]; then
        echo "another file" > "$work/other"
        signature="$(openssl pkeyutl -sign -rawin -inkey "$work/release.pem" -in "$work/other" | base64 -w0)"
    elif [ "$key" != "none" ]; then
        signature="$(openssl pkeyutl -sign -rawin -inkey "$work/$key.pem" -in "$package" | base64 -w0)"
    fi
    python3 - "$work/www/feed.json" "$port" "$signature" <<'PY'
import json, sys
path, port, signature = sys.argv[1], sys.argv[2], sys.argv[3]
feed = {"version": "1.1", "build": "2", "releaseDate": "today", "minimumSystemVersion": "12",
        "releaseNotes": "The end-to-end release.",
        "url": "https://127.0.0.1:%s/files/Tarnwick-1.1-Linux.tar.gz" % port}
if signature:
    feed["signature"] = signature
json.dump(feed, open(path, "w"))
PY
}

snapshot() { (cd "$1" && find . -printf '%y %m %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

# The visible window of process `pid` whose title matches `name`, into `found`.
found=""
window_of() { found="$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -n 1)" && [ -n "$found" ]; }
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# The first title of the window's menu bar once it is drawn, into `title` ("X Y BOTTOM").
title=""
menu_title() { title="$(xwd -id "$1" -silent 2>/dev/null | python3 "$here/screen.py" title 2>/dev/null)"; }
pixels() { xwd -id "$1" -silent 2>/dev/null | python3 "$here/screen.py" digest "${@:2}"; }
changed() { [ "$(pixels "$1" "${@:3}")" != "$2" ]; }

# One run: a fresh 1.0 install started, "Check for Updates…" chosen from its menu, the offer
# answered with Return. Leaves the application's process id in `app` and its log in NAME.log.
app=""
run_case() {
    local name="$1"
    rm -rf "${work:?}/opt" "${work:?}/home"
    mkdir -p "$work/opt" "$work/home/.config/Tarnwick" "$work/home/lib"
    cp -a "$work/pristine/Tarnwick" "$work/opt/Tarnwick"
    # No feed while the launch check runs (it fails silently), the menu check finds it.
    mv "$work/www/feed.json" "$work/www/feed.next"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_VIDEOS_DIR="$work/home/Videos" \
        QT_LOGGING_RULES="tarnwick.update.debug=true" \
        unshare -m --propagation private sh -c \
        'mount --bind "$1" /etc/ssl/certs && exec "$2/bin/tarnwick" --library "$3"' \
        sh "$work/certs" "$work/opt/Tarnwick" "$work/home/lib" >"$work/$name.log" 2>&1 9>&- &
    app_log="$work/$name.log"
    # unshare and sh exec: this is the application's own process.
    app=$!
    apps+=("$app")

    wait_for 60 "$name: the main window" window_of "$app" '^Tarnwick$'
    local window="$found"
    # The application brings its window forward itself.
    wait_for 60 "$name: the main window's focus" focused "$window"
    wait_for 120 "$name: the check at launch" grep -q "update check failed" "$work/$name.log"
    mv "$work/www/feed.next" "$work/www/feed.json"

    # The "Tarnwick" menu: a click on its title once the bar is drawn, the keys once the
    # menu has appeared below it, clear of the title the pointer rests on.
    wait_for 60 "$name: the menu bar drawn" menu_title "$window"
    local x y bottom
    read -r x y bottom <<<"$title"
    local below=(0 $((bottom + 2)) $((2 * x + 60)) $((bottom + 40)))
    xdotool mousemove --window "$window" "$x" "$y"
    local before
    before="$(pixels "$window" "${below[@]}")"
    xdotool click 1
    wait_for 30 "$name: the menu below its title" changed "$window" "$before" "${below[@]}"
    # Its second entry.
    xdotool key Down Down Return

    wait_for 60 "$name: the offer" window_of "$app" '^Version 1\.1 is Available$'
    local offer="$found"
    # Modal, it takes the focus itself; its default button has it inside.
    wait_for 60 "$name: the offer's focus" focused "$offer"
    xdotool key Return
}

# The signature matrix: each ends with 1.0 installed and running.
before="$(snapshot "$work/pristine/Tarnwick")"
for case in none wrong stranger; do
    log "package signed: $case"
    write_feed "$case"
    run_case "$case"
    wait_for 120 "$case: \"Update Failed\"" window_of "$app" '^Update Failed$'
    alive "$app" || fail "$case: 1.0 ended"
    if [ "$case" = none ]; then refusal="is not signed"; else refusal="not carry a valid signature"; fi
    grep -q "update refused: .*$refusal" "$work/$case.log" \
        || fail "$case: not refused for its signature"
    end_app "$app"
    [ "$(snapshot "$work/opt/Tarnwick")" = "$before" ] || fail "$case: the install folder changed"
    left="$(find "$work/opt" -mindepth 1 -maxdepth 1 ! -name Tarnwick -printf '%f ')"
    [ -z "$left" ] || fail "$case: left beside the folder: $left"
    log "$case: refused, 1.0 untouched"
done

# The signed release: 1.0 ends, and 1.1 starts from the same folder and shows its window.
log "package signed by the release key"
write_feed release
run_case release
old="$app"
wait_for 600 "1.0 to end" gone "$old"
forget_app "$old"
new=""
started() {
    local p
    for p in $(pgrep -x tarnwick); do
        [ "$p" != "$old" ] && [ "$(readlink "/proc/$p/exe")" = "$work/opt/Tarnwick/bin/tarnwick" ] \
            && { new="$p"; return 0; }
    done
    return 1
}
wait_for 120 "1.1 starting from $work/opt/Tarnwick" started
apps+=("$new")
wait_for 60 "the window of 1.1" window_of "$new" '^Tarnwick$'
end_app "$new"
[ "$(cat "$work/opt/Tarnwick/VERSION")" = "1.1" ] || fail "VERSION is not 1.1"
"$work/opt/Tarnwick/bin/tarnwick" --version | grep -q '1\.1' || fail "--version does not say 1.1"
log "1.1 installed and started from the same folder"
