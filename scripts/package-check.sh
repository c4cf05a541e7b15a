#!/usr/bin/env bash
# Builds the Debian package from the release build and checks that it unpacks
# with the programs (the window and tstconv, with its conversions' library),
# the desktop entry, the icons, the metainfo, the manual pages, tstconv's
# translations and the documents in place; that lintian, appstreamcli and man
# find nothing to report on it; and that the unpacked programs start.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset release
rm -f build/release/tstwriter_*.deb
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/tstwriter_*.deb)
root=$(mktemp -d)
# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
state=$(mktemp -d)
trap 'rm -rf "$root" "$state"' EXIT
export XDG_STATE_HOME=$state
dpkg -x "$deb" "$root"
for file in usr/bin/tstwriter usr/bin/tstconv usr/share/applications/tstwriter.desktop \
            usr/share/icons/hicolor/scalable/apps/tstwriter.svg \
            usr/share/icons/hicolor/48x48/apps/tstwriter.png \
            usr/share/metainfo/org.tstwriter.tstwriter.metainfo.xml \
            usr/share/man/man1/tstwriter.1.gz usr/share/man/man1/tstconv.1.gz \
            usr/share/man/ru/man1/tstwriter.1.gz usr/share/man/ru/man1/tstconv.1.gz \
            usr/share/tstconv/translations/tstconv_ru.qm usr/share/tstconv/translations/tstconv_en.qm \
            usr/share/doc/tstwriter/copyright usr/share/doc/tstwriter/changelog.gz; do
  [ -e "$root/$file" ] || { echo "The package lacks $file" >&2; exit 1; }
done
# tstconv's conversions, a private library in the multiarch folder, which
# tstconv loads from beside its bin/.
part=$(ls "$root"/usr/lib/*-linux-gnu/tstconv/libtstconv-conversions.so 2>/dev/null || true)
[ -n "$part" ] || { echo "The package lacks tstconv's conversions library" >&2; exit 1; }
desktop-file-validate "$root/usr/share/applications/tstwriter.desktop"
# A menu search in Russian finds the program only through these keys.
for key in 'Name[ru]' 'Comment[ru]' Keywords 'Keywords[ru]'; do
  grep -qF "$key=" "$root/usr/share/applications/tstwriter.desktop" ||
    { echo "The desktop entry lacks $key" >&2; exit 1; }
done
dpkg-deb -f "$deb" Depends | grep -q libqt6widgets6 || { echo "The package does not depend on Qt" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libxlsxwriter ||
  { echo "The package does not depend on libxlsxwriter, which writes workbooks" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libzip ||
  { echo "The package does not depend on libzip, which reads and writes packages" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q qt6-translations-l10n ||
  { echo "The package does not depend on Qt's translations" >&2; exit 1; }

# lintian reads the copyright file of a binary package as plain text, so its
# machine-readable form is checked here: the format line first, and a licence
# for the files.
copyright="$root/usr/share/doc/tstwriter/copyright"
head -n 1 "$copyright" | grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' &&
  grep -q '^Files: \*$' "$copyright" && grep -q '^License: ' "$copyright" ||
  { echo "The copyright file is not in the machine-readable format." >&2; exit 1; }

# lintian's errors (E:) and warnings (W:) fail the check, and so does a
# missing hardening of the program (lintian rates that as information only);
# its other informational and pedantic notes are shown but do not.
findings=$(lintian --display-info --pedantic "$deb" 2>&1 || true)
[ -z "$findings" ] || echo "$findings"
if grep -qE '^[EW]: |hardening-no-' <<<"$findings"; then
  echo "lintian reports errors, warnings or missing hardening on $(basename "$deb")." >&2
  exit 1
fi

# --strict makes every finding but a pedantic one fail the validation.
appstreamcli validate --no-net --strict --explain \
  "$root/usr/share/metainfo/org.tstwriter.tstwriter.metainfo.xml"

# A manual page as it is installed, found by name as "man NAME" finds it: it
# renders without a warning and holds the text given.
check_manual() {
  local name=$1 text=$2 what=$3 language=${4:-en} warnings
  warnings=$(MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 man -L "$language" --warnings "$name" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$warnings" >&2
    echo "The manual page of $name does not render cleanly." >&2
    exit 1
  fi
  MANPATH="$root/usr/share/man" LC_ALL=C.UTF-8 man -L "$language" "$name" | grep -q "$text" ||
    { echo "The manual page of $name does not say $what." >&2; exit 1; }
}
check_manual tstwriter XDG_STATE_HOME "where the program writes"
check_manual tstconv "EXIT STATUS" "its exit codes"
check_manual tstwriter "журнал восстановления" "where the program writes, in Russian" ru
check_manual tstconv "КОД ВЫХОДА" "its exit codes, in Russian" ru

# The unpacked tstconv checks a file with no display, in Russian where the
# locale is Russian: its translations are found beside it.
quiz="$root/quiz.tst"
printf 'q\r\n.\r\na\r\n,0\r\nb\r\n.1\r\n' > "$quiz"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 "$root/usr/bin/tstconv" check "$quiz" |
  grep -q '1 question, 0 errors, 0 warnings' || { echo "The packaged tstconv does not check a file." >&2; exit 1; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=ru_RU.UTF-8 "$root/usr/bin/tstconv" check "$quiz" |
  grep -q '1 вопрос' || { echo "The packaged tstconv does not speak Russian." >&2; exit 1; }
# A conversion takes the library: the packaged tstconv finds it where the package puts it.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 "$root/usr/bin/tstconv" convert "$quiz" "$root/quiz.gift" &&
  grep -q '^::Q1::' "$root/quiz.gift" || { echo "The packaged tstconv does not convert a file." >&2; exit 1; }
# A QTI package takes libzip too, which the library loads only then.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 "$root/usr/bin/tstconv" convert "$quiz" "$root/quiz.zip" &&
  [ -s "$root/quiz.zip" ] || { echo "The packaged tstconv does not write a QTI package." >&2; exit 1; }

scripts/xvfb-check.sh "$root/usr/bin/tstwriter"
echo "Package $(basename "$deb") unpacks with its files in place, lintian and appstreamcli find nothing, its manual pages render, its program starts and tstconv checks and converts a file."
