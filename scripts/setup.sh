#!/usr/bin/env bash
# Installs the Debian packages that tstwriter needs, when they are missing,
# by what they are needed for:
#   source scripts/setup.sh program   building and running the program (scripts/start.sh)
#   source scripts/setup.sh tests     that, and the test, package and X tools
#                                     (scripts/test.sh, fuzz.sh, bench.sh)
set -euo pipefail

# Building the program and its translations, and running it: Qt's platform
# plugins, its translations for the file dialogs, fonts to stand in for the
# form's.
program_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev
  qt6-l10n-tools qt6-tools-dev libzip-dev libxlsxwriter-dev libexpat1-dev libgcrypt20-dev
  qt6-qpa-plugins qt6-translations-l10n
  fonts-dejavu-core fonts-liberation2
)

# The tests and benchmarks (GoogleTest, Google Benchmark, the fuzzing
# compiler, the style checks), the Debian package and its checks, the real window under Xvfb
# (a window manager, keys, pictures, the screen-reader stack), the XML and
# zip tools, time(1) for a process's own peak memory, and the Russian locale.
test_packages=(
  libqt6test6 libgtest-dev libbenchmark-dev libx11-dev clang-14 libclang-rt-14-dev
  clang-format-14 clang-tidy-14
  dpkg-dev desktop-file-utils lintian appstream man-db
  xvfb xauth imagemagick x11-utils xdotool openbox
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0 dbus-daemon
  libxml2-utils zip unzip time
  locales
)

case "${1:-}" in
  program) packages=("${program_packages[@]}") ;;
  tests) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  *) echo "scripts/setup.sh: say what for: program or tests" >&2; exit 2 ;;
esac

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
if [ "$1" = tests ] && ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\?8'; then
  echo "Making the locale ru_RU.UTF-8"
  "${sudo[@]}" localedef -i ru_RU -f UTF-8 ru_RU.UTF-8
fi
