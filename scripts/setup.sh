#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running tstwriter
# need, when they are missing. Sourced by the other scripts.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6test6 libgl-dev
  libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  xvfb xauth imagemagick x11-utils xdotool
  fonts-dejavu-core fonts-liberation2
  dpkg-dev desktop-file-utils
  openbox
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
  fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
