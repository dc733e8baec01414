#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the raster icons from ostrel.svg: ostrel.ico for the Windows executable and ostrel-256.png for the
# window where no SVG renderer is at hand (the Windows build ships Qt without its SVG module).
# Needs Debian's librsvg2-bin and icoutils.
set -euo pipefail
cd "$(dirname "$0")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 16 24 32 48 64 256; do
    rsvg-convert -w "$size" -h "$size" ostrel.svg -o "$work/$size.png"
done
icotool -c -o ostrel.ico "$work"/{16,24,32,48,64}.png -r "$work/256.png"
cp "$work/256.png" ostrel-256.png
