#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those missing.
set -euo pipefail
# qt6-qpa-plugins holds the display and offscreen platforms; the fonts are those the windows use.
packages=(build-essential cmake pkg-config libcli11-dev qt6-base-dev qt6-qpa-plugins libgl-dev libgtest-dev libgmock-dev
          fonts-dejavu-core libssl-dev)
if [ "${1:-}" = "--test" ]; then
  packages+=(mtools dosfstools parted fdisk fuse-emulator-utils xvfb xauth libbenchmark-dev
             clang libclang-rt-14-dev util-linux
             libfuse3-dev fuse3 gddrescue)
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
