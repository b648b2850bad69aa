#!/usr/bin/env bash
# Renders each window of the desktop program to a PNG with Qt's offscreen
# platform (no display needed): the Main window with a sample card as drive 0
# and a sample image opened, then the Pelmor browser, the Pelmor initializer
# and the GemDos browser as their templates lay them out.
#   scripts/render-windows.sh [OUTDIR]        (default: build/renders)
# `scripts/render-windows.sh doc` refreshes the pictures the README shows.
# It builds in a folder of its own (BUILD_DIR, default build/render).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/renders}
build=${BUILD_DIR:-build/render}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DRETRODISK_GUI=ON -DRETRODISK_TESTS=OFF > /dev/null
cmake --build "$build" -j 2 --target retrodisk-render > /dev/null

samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
truncate -s 64M "$samples/card.img"
printf 'GEM' | dd of="$samples/card.img" bs=1 seek=$((0x1C7)) conv=notrunc status=none
truncate -s 1M "$samples/spectrum.img"

unset QT_QPA_PLATFORMTHEME
QT_QPA_PLATFORM=offscreen RETRODISK_DRIVES="$samples/card.img" \
  "$build/retrodisk-render" windows "$out" "$samples/spectrum.img"
