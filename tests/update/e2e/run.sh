#!/usr/bin/env bash
# End to end, on the real application: version 1.0 installed into a temporary folder updates
# itself to 1.1 over loopback HTTPS through "Check for Updates…" and "Download & Install";
# then packages with no signature, a wrong one and one by another key are each refused, with
# 1.0 still installed byte for byte and still running.
#
#   tests/update/e2e/run.sh [BUILD_DIR]     (default: build/, configured and built already)
#
# Needs: the shell's install rules and CPack package, its "Check for Updates…" entry wired to
# the checker and the checker's alerts shown (showUpdateAlerts), `tarnwick --version`; root
# (the test authority is trusted only inside a private mount namespace, over /etc/ssl/certs);
# xvfb-run, xdotool, openssl, python3.
#
# Cost: one build, two versions. Only the translation units of the version, the feed address
# and the update key differ between 1.0 and 1.1, so both come from BUILD_DIR's own objects:
# the script sets those cache values, rebuilds (a few compiles and the relinks), packages 1.1
# with CPack, sets 1.0, relinks the two executables and installs them, and puts the cache
# values back on exit (the next build recompiles those few files).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
src="$(cd "$here/../../.." && pwd)"
build="$(cd "${1:-$src/build}" && pwd)"
# The shell's cache names for the version and the feed address.
version_setting="${TARNWICK_E2E_VERSION_SETTING:-TARNWICK_VERSION}"
feed_setting="${TARNWICK_E2E_FEED_SETTING:-TARNWICK_UPDATE_FEED_URL}"
key_setting=TARNWICK_UPDATE_PUBLIC_KEY

[ "$(id -u)" -eq 0 ] || { echo "e2e: needs root for a private mount namespace" >&2; exit 77; }
for tool in xvfb-run xdotool openssl python3 unshare cpack; do
    command -v "$tool" >/dev/null || { echo "e2e: $tool is missing" >&2; exit 77; }
done

work="$(mktemp -d)"
started_pids=()
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
had_cache() { grep -q "^$1:" "$build/CMakeCache.txt"; }
restore_args=()
for name in "$version_setting" "$feed_setting" "$key_setting"; do
    if had_cache "$name"; then restore_args+=("-D$name=$(cache_value "$name")"); else restore_args+=("-U$name"); fi
done
cleanup() {
    for pid in "${started_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    cmake -S "$src" -B "$build" "${restore_args[@]}" >/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

log() { echo "e2e: $*" >&2; }
fail() { echo "e2e: FAILED: $*" >&2; exit 1; }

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

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
feed_url="https://127.0.0.1:$port/files/feed.json"

# 1.1: build and package.
log "building 1.1 into $build"
cmake -S "$src" -B "$build" "-D$version_setting=1.1" "-D$feed_setting=$feed_url" \
    "-D$key_setting=$public_key" >/dev/null
cmake --build "$build" --target tarnwick tarnwick-cli
(cd "$build" && cpack -G TGZ -B "$work/package" >/dev/null)
package="$work/package/Tarnwick-1.1-Linux.tar.gz"
[ -f "$package" ] || fail "CPack made no $package"

# 1.0: relink and install.
log "building and installing 1.0"
cmake -S "$src" -B "$build" "-D$version_setting=1.0" >/dev/null
cmake --build "$build" --target tarnwick tarnwick-cli
cmake --install "$build" --prefix "$work/pristine/Tarnwick" >/dev/null
[ "$(cat "$work/pristine/Tarnwick/VERSION")" = "1.0" ] || fail "the installed VERSION is not 1.0"

mkdir -p "$work/www"
cp "$package" "$work/www/"
python3 "$src/tests/update/support/feed_server.py" --root "$work/www" --cert "$work/server.pem" \
    --key "$work/server.key" --port "$port" < <(sleep infinity) > "$work/server.out" &
started_pids+=($!)
for _ in $(seq 100); do grep -q PORT "$work/server.out" 2>/dev/null && break; sleep 0.1; done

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

# One run: fresh 1.0 install, start it, "Check for Updates…", answer the offer with Return.
# Prints the application's process id.
run_case() {
    local name="$1"
    rm -rf "$work/opt" "$work/home"
    mkdir -p "$work/opt" "$work/home/.config/Tarnwick" "$work/home/lib"
    cp -a "$work/pristine/Tarnwick" "$work/opt/Tarnwick"
    # No feed while the launch check runs (it fails silently), the menu check finds it.
    mv "$work/www/feed.json" "$work/www/feed.next"
    HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_VIDEOS_DIR="$work/home/Videos" \
        QT_LOGGING_RULES="tarnwick.update.debug=true" \
        unshare -m --propagation private sh -c \
        'mount --bind "$1" /etc/ssl/certs && exec "$2/bin/tarnwick" --library "$3"' \
        sh "$work/certs" "$work/opt/Tarnwick" "$work/home/lib" >"$work/$name.log" 2>&1 &
    local pid=$!
    started_pids+=("$pid")
    local window
    window="$(xdotool search --sync --onlyvisible --name '^Tarnwick' | head -1)"
    for _ in $(seq 300); do grep -q "update check failed" "$work/$name.log" && break; sleep 0.1; done
    mv "$work/www/feed.next" "$work/www/feed.json"
    # The first menu, then its second entry.
    xdotool mousemove --window "$window" 30 12 click 1
    sleep 0.5
    xdotool key Down Down Return
    local alert
    alert="$(timeout 60 xdotool search --sync --onlyvisible --name 'Version 1.1 is Available' | head -1)" \
        || fail "$name: no offer (log: $(tail -5 "$work/$name.log"))"
    xdotool windowactivate --sync "$alert" key Return
    echo "$pid"
}

export -f run_case write_feed snapshot log fail
export work port package

# The signature matrix: each ends with 1.0 installed and running.
for case in none wrong stranger; do
    log "package signed: $case"
    write_feed "$case"
    before="$(snapshot "$work/pristine/Tarnwick")"
    pid="$(xvfb-run -a -s "-screen 0 1920x1080x24" bash -c 'pid="$(run_case "$0")"; timeout 120 xdotool search --sync --onlyvisible --name "Update Failed" >/dev/null && kill -0 "$pid" && echo ok; kill "$pid"' "$case" | tail -1)" || true
    [ "$pid" = ok ] || fail "$case: no \"Update Failed\" with 1.0 still running (log: $(tail -5 "$work/$case.log"))"
    [ "$(snapshot "$work/opt/Tarnwick")" = "$before" ] || fail "$case: the install folder changed"
    ls -A "$work/opt" | grep -qvx Tarnwick && fail "$case: left beside the folder: $(ls -A "$work/opt")"
    log "$case: refused, 1.0 untouched"
done

# The signed release: 1.1 starts from the same folder.
log "package signed by the release key"
write_feed release
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
    old="$(run_case release)"
    for _ in $(seq 1200); do kill -0 "$old" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$old" 2>/dev/null && fail "1.0 did not end"
    for _ in $(seq 1200); do
        for p in $(pgrep -x tarnwick); do
            [ "$(readlink "/proc/$p/exe")" = "$work/opt/Tarnwick/bin/tarnwick" ] && { echo "new $p"; kill "$p"; exit 0; }
        done
        sleep 0.1
    done
    fail "1.1 did not start from $work/opt/Tarnwick"
' | grep -q '^new' || fail "1.1 did not start"
[ "$(cat "$work/opt/Tarnwick/VERSION")" = "1.1" ] || fail "VERSION is not 1.1"
"$work/opt/Tarnwick/bin/tarnwick" --version | grep -q '1\.1' || fail "--version does not say 1.1"
log "1.1 installed and started from the same folder"
