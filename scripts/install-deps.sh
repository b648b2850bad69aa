#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
set -euo pipefail
# qt6-qpa-plugins holds the display and offscreen platforms; the fonts are those the windows use.
# The libraries from libspectrum-dev to libudev-dev, fuse3 and pkexec are for ZX files, checked
# images, partitions mounted as folders and drive access; zlib, liblzma, libzstd and libarchive
# read and write compressed images.
packages=(build-essential cmake pkg-config libcli11-dev qt6-base-dev qt6-qpa-plugins libgl-dev libgtest-dev
          fonts-dejavu-core
          libspectrum-dev libarchive-dev zlib1g-dev liblzma-dev libzstd-dev libfuse3-dev libssl-dev libudev-dev
          fuse3 pkexec zstd xz-utils bzip2 zip unzip gzip)
# Test oracles: tools that make the disks, images and ZX files real users bring, and clang with
# its runtime for the fuzz harnesses.
if [ "${1:-}" = "--test" ]; then
  packages+=(mtools dosfstools parted fdisk fuse-emulator-utils fuse-emulator-common hatari zmakebas pasmo
             gddrescue clang libclang-rt-14-dev util-linux e2fsprogs xvfb xauth)
fi
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
