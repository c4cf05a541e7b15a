#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running tstwriter
# need, when they are missing. Sourced by the other scripts.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6test6 libgl-dev
  qt6-l10n-tools qt6-tools-dev libzip-dev
  libxml2-utils zip unzip
  libgtest-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  xvfb xauth imagemagick x11-utils xdotool
  fonts-dejavu-core fonts-liberation2
  dpkg-dev desktop-file-utils
  lintian appstream man-db
  locales
  openbox
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-daemon qt6-translations-l10n
  libx11-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Some tests run again in the Russian locale, whose decimal separator is ",".
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "Making the locale ru_RU.UTF-8"
  "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
