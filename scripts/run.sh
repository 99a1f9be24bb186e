#!/usr/bin/env bash
# Set-up, build, and start Tarnwick.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/setup.sh"
exec "$build_dir/src/shell/tarnwick" "$@"
