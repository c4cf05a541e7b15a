#!/usr/bin/env bash
# Writes two questions with the real program under Xvfb, driven by keys and
# mouse clicks as an author would (the real file dialog and message boxes
# included), and checks the bytes of the file it writes.
set -euo pipefail
program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
export XDG_STATE_HOME="$work/state"

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  program=$1; file=$2
  "$program" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  for _ in $(seq 1 100); do xdotool search --name "^Form1$" >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 0.5
  keys() { xdotool key --delay 120 "$@"; sleep 0.3; }
  text() { xdotool type --delay 50 -- "$1"; sleep 0.3; }
  keys Tab KP_Enter                     # "Создать новый файл вопросов", by the keypad Enter
  sleep 1.2; text "$file"; keys Return  # the file dialog
  sleep 1.2
  keys Tab Tab Tab Tab; text "Два и два?"    # no focus, then round to the question field
  keys Tab space                              # the bottom button: two options
  keys Tab; text "четыре"; keys Tab; text "пять"
  keys Tab Tab; text "1"                      # the second score
  keys Tab Tab                                # the bottom button, the first option text
  keys Return                                 # Enter presses the bottom button
  sleep 1; keys y                             # Yes: another question
  sleep 0.8
  keys Tab Tab Tab Tab; text "Q2"
  keys shift+Tab Up Tab Tab space             # three options
  keys Tab; text ",a"; keys Tab; text ".b"; keys Tab; text "c"
  keys Tab Tab Tab; text "-5"                 # the second score stays 1 from before
  keys Tab Tab
  keys KP_Enter                               # so does the keypad Enter
  sleep 1; keys n                             # No: write and close
  for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  ! kill -0 $pid 2>/dev/null
' e2e "$program" "$work/run.tst" || { echo "The program did not end after the run." >&2; exit 1; }

expected=$(printf 'Два и два?\r\n.\r\nчетыре\r\n,0\r\nпять\r\n.1\r\nQ2\r\n.\r\n,a\r\n,0\r\n.b\r\n,1\r\nc\r\n.-5\r\n' | iconv -f UTF-8 -t WINDOWS-1251 | od -An -tx1)
actual=$(od -An -tx1 "$work/run.tst")
if [ "$expected" != "$actual" ]; then
  echo "The written file differs:" >&2
  iconv -f WINDOWS-1251 -t UTF-8 "$work/run.tst" | cat -A >&2
  exit 1
fi
echo "Two questions written through the real window under Xvfb, byte for byte."
