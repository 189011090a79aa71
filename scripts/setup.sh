#!/usr/bin/env bash
# Installs everything Quorvel needs to build, test and run on a Debian machine.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-dev clang-format pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-base-private-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6 libfontconfig-dev
  libgl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation
  xdg-utils
  xvfb xdotool python3-xlib
  libxcb1-dev libxcb-xtest0-dev libx11-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
