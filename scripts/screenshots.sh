#!/usr/bin/env bash
# Takes a screenshot of each page (start, question, answers) of the real
# program under Xvfb, driven with the keyboard, into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/src/main/tstwriter}
out=${2:-docs}
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
export XDG_STATE_HOME="$work/state"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  program=$1; out=$2; work=$3
  "$program" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  for _ in $(seq 1 100); do xdotool search --name "^Form1$" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  shot() { sleep 0.7; import -window "$(xdotool search --name "^Form1$" | head -1)" "$out/$1"; }
  shot page-start.png
  xdotool key --delay 150 Tab Return                        # the start page button: the file dialog
  sleep 1
  xdotool type --delay 60 "$work/questions.tst"
  xdotool key --delay 150 Return
  sleep 1.5
  xdotool key --delay 150 Tab Tab Tab Tab                   # to the question field
  xdotool type --delay 60 "Сколько будет два и два?"
  xdotool key --delay 150 shift+Tab Up                      # three options
  shot page-question.png
  xdotool key --delay 150 Tab Tab space                     # the bottom button
  xdotool key --delay 150 Tab
  xdotool type --delay 60 "три"
  xdotool key --delay 150 Tab
  xdotool type --delay 60 "четыре"
  xdotool key --delay 150 Tab
  xdotool type --delay 60 "пять"
  xdotool key --delay 150 Tab Tab
  xdotool type --delay 60 "1"
  shot page-answers.png
' shots "$program" "$out" "$work"
echo "Screenshots in $out/."
