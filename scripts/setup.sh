#!/usr/bin/env bash
# Installs the Debian packages listed in packages.txt that are missing, then configures and
# builds into build/. Sourced by run.sh and test.sh. TARNWICK_BUILD_DIR and TARNWICK_BUILD_TYPE
# (RelWithDebInfo) choose the folder and the configuration; TARNWICK_WARNINGS_AS_ERRORS=OFF
# lets warnings through.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"

mapfile -t wanted < <(grep -v '^#' "$here/packages.txt" | tr ' ' '\n' | sed '/^$/d')
missing=()
for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build_dir="${TARNWICK_BUILD_DIR:-$root/build}"
build_type="${TARNWICK_BUILD_TYPE:-RelWithDebInfo}"
# The project's own builds treat warnings as errors; a plain cmake (a packager's) does not.
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
    -DTARNWICK_WARNINGS_AS_ERRORS="${TARNWICK_WARNINGS_AS_ERRORS:-ON}" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"
