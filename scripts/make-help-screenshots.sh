#!/usr/bin/env bash
# Renews the two screenshots of the help screens (src/help/images) from the application itself:
# a generated sample library, imported with tarnwick-cli, shown by the application's own
# windows under Xvfb at the review timeline and at the presentation screen. The build uses the
# committed pictures; run this when those screens change, look at the result and commit it.
#   ./scripts/make-help-screenshots.sh [build folder]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
build="${1:-$root/build}"
out="$root/src/help/images"

cmake --build "$build" --target tarnwick-help-screenshots tarnwick-cli

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
card="$work/card/DCIM/100GOPRO"
mkdir -p "$card"
# Three short clips of a blue, moving sea, recorded ten minutes apart on one day.
for i in 1 2 3; do
    ffmpeg -loglevel error -y \
        -f lavfi -i "gradients=s=1920x1080:rate=30:c0=0x06315e:c1=0x2fb7d8:c2=0x0d6aa8:nb_colors=3:speed=0.02:seed=$i" \
        -f lavfi -i "sine=frequency=220:sample_rate=48000" \
        -t 8 -vf "noise=alls=6:allf=t" -c:v libx264 -preset veryfast -pix_fmt yuv420p \
        -c:a aac -ac 2 -metadata "creation_time=2025-03-14T10:${i}0:00Z" \
        "$card/GX01000$i.MP4"
done
"$build/src/cli/tarnwick-cli" import "$work/card/DCIM" --day 2025-03-14 --library "$work/library" >/dev/null

xvfb-run -a -s "-screen 0 1920x1080x24" \
    env QT_QPA_PLATFORM=xcb HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    "$build/scripts/help-screenshots/tarnwick-help-screenshots" \
    --library "$work/library" --out "$out"
echo "Look at $out/ReviewTimelineHelp.png and $out/PresentationHelp.png before committing them."
