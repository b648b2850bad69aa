#!/usr/bin/env bash
# Renders each window of the desktop program to a PNG with Qt's offscreen
# platform (no display needed): the Main window with a sample card as drive 0
# and an image of a card opened, then the Pelmor browser, the Pelmor initializer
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

# The samples: a 64 MB card with a GemDos partition as drive 0, and an image
# of such a card in a plain folder. The Main window shows the last 25 characters
# of an image's path: here "/Downloads/atari-card.img", no temporary name.
samples=$(mktemp -d)
trap 'rm -rf "$samples"' EXIT
mkdir "$samples/Downloads"
image="$samples/Downloads/atari-card.img"
for card in "$samples/card.img" "$image"; do
  truncate -s 64M "$card"
  printf 'GEM' | dd of="$card" bs=1 seek=$((0x1C7)) conv=notrunc status=none
done

unset QT_QPA_PLATFORMTHEME
QT_QPA_PLATFORM=offscreen RETRODISK_DRIVES="$samples/card.img" \
  "$build/retrodisk-render" windows "$out" "$image"
