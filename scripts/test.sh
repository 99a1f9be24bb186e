#!/usr/bin/env bash
# Set-up, build, and run every test (under Xvfb when there is no display). A run of the whole
# suite (no arguments) then runs the update's end-to-end test on the same build folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/setup.sh"
cd "$build_dir"
jobs="$(nproc)"
status=0
if [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs" "$@" || status=$?
else
    ctest --output-on-failure -j "$jobs" "$@" || status=$?
fi
# Only once ctest has finished: the script reconfigures and rebuilds the folder. It brings its
# own X server and skips itself (77) without root or a tool it needs.
if [ $# -eq 0 ]; then
    e2e=0
    "$root/tests/update/e2e/run.sh" "$build_dir" || e2e=$?
    case "$e2e" in
        0) echo "update end-to-end test passed" ;;
        77) echo "update end-to-end test skipped" ;;
        *) echo "update end-to-end test FAILED" >&2; [ "$status" -ne 0 ] || status="$e2e" ;;
    esac
fi
exit "$status"
