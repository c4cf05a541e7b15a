#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined behaviour
# sanitizers) and runs each for a bounded time, FUZZ_SECONDS (20) by default,
# on a copy of its seeds in tests/fuzz/corpus/, so the repository is left as
# it is. Fails on the first crash and keeps the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh tests

seconds="${FUZZ_SECONDS:-20}"
targets=(codepage memo_lines reader gift aiken moodlexml qti plaintext csv xlsx ods docx odt)

cmake --preset fuzz
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
crashes=build/fuzz/crashes
mkdir -p "$crashes"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

for target in "${targets[@]}"; do
  corpus="$work/$target"
  mkdir -p "$corpus"
  cp tests/fuzz/corpus/"$target"/* "$corpus"/
  echo "== fuzz_$target for ${seconds}s"
  if ! build/fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$crashes/$target-" "$corpus"; then
    echo "fuzz_$target crashed; the input is in $crashes/. Run it again with:" >&2
    echo "  QT_QPA_PLATFORM=offscreen build/fuzz/tests/fuzz/fuzz_$target $crashes/$target-<file>" >&2
    exit 1
  fi
done
echo "No crash in ${#targets[@]} fuzz targets."
