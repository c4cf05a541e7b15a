#!/usr/bin/env bash
# Sets up, builds the benchmarks (Release) and runs them. Every figure is one
# line: PASS or MISS, its name, its ratio against a floor measured in the same
# run ("-" for a figure bound by a time of its own), the values
# (min/median/max) and the goal; the summary at the end gathers them. Exits
# non-zero when a figure misses its goal or a benchmark fails. It is no part
# of scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh tests

cmake --preset bench
# The bench preset builds the programs and the benchmarks only: bench/CMakeLists.txt is the
# one list of what there is to build.
cmake --build build/bench

bin=build/bench/bench
output="$(mktemp)"
# The benchmarks get a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
state=$(mktemp -d)
trap 'rm -rf "$output" "$state"' EXIT
export XDG_STATE_HOME=$state
status=0

# Runs one benchmark program, keeping its output for the summary.
measure() {
  echo "== $*"
  if ! "$@" 2>&1 | tee -a "$output"; then
    status=1
  fi
}

measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_start
measure xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "$bin"/bench_start
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_press
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_last_press
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_lines
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_paste
measure "$bin"/bench_write
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_run_memory
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_preview
measure "$bin"/bench_reader
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_convert
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_office
measure env QT_QPA_PLATFORM=offscreen "$bin"/bench_process

echo
echo "==== Summary ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
grep -E '^(== |PASS |MISS )' "$output"
misses=$(grep -c '^MISS ' "$output" || true)
echo "$(grep -c -E '^(PASS|MISS) ' "$output" || true) figures, $misses missed"
exit "$status"
