#!/usr/bin/env bash
# Builds the Debian package from the release build and checks that it unpacks
# with the program, its desktop entry and its icons in place, and that the
# unpacked program starts.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset release
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/tstwriter_*.deb)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
for file in usr/bin/tstwriter usr/share/applications/tstwriter.desktop \
            usr/share/icons/hicolor/scalable/apps/tstwriter.svg \
            usr/share/icons/hicolor/48x48/apps/tstwriter.png; do
  [ -e "$root/$file" ] || { echo "The package lacks $file" >&2; exit 1; }
done
desktop-file-validate "$root/usr/share/applications/tstwriter.desktop"
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "The package does not depend on Qt" >&2; exit 1; }
scripts/xvfb-check.sh "$root/usr/bin/tstwriter"
echo "Package $(basename "$deb") unpacks with its files in place, and its program starts."
