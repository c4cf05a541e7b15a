#!/usr/bin/env bash
# Checks every C++ source of the repository against the repository's
# .clang-format and .clang-tidy; fails on the first kind of finding, and
# lists them all. clang-tidy reads the compile commands of the dev build
# (build/dev, which scripts/test.sh configures first) and, for the fuzz
# targets, of the fuzz preset, which it configures if need be.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
echo "== clang-format on ${#sources[@]} files"
clang-format-14 --dry-run -Werror "${sources[@]}"

[ -f build/dev/compile_commands.json ] || cmake --preset dev >/dev/null
[ -f build/fuzz/compile_commands.json ] || cmake --preset fuzz >/dev/null
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
root="$PWD"
echo "== clang-tidy on the sources of the dev build and the fuzz targets ($jobs jobs)"
# Runs clang-tidy on the files of a build's compile commands that match a regular
# expression; .clang-tidy makes every finding an error, so that it fails. Only the findings
# are shown, not each command nor the count of Qt's warnings it hides.
tidy() {
  run-clang-tidy-14 -clang-tidy-binary clang-tidy-14 -p "$1" -j "$jobs" -quiet "$2" 2>&1 |
    { grep -vE '^(clang-tidy-14 |[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$)' || true; }
}
tidy build/dev "^$root/(src|tests|bench)/"
tidy build/fuzz "^$root/tests/fuzz/"
echo "No style finding."
