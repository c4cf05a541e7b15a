#!/usr/bin/env bash
# Writes two questions with the real program under Xvfb, driven by keys as an
# author would (the real file dialog and message boxes included), and checks
# the bytes of the file it writes. Each step waits for the window or the page
# it brings before the next keys are sent.
set -euo pipefail
program=$1
source "$(dirname "$0")/xvfb-lib.sh"
file="$x_work/run.tst"

start_x
start_program
type_two_questions "$file" KP_Enter      # the keypad's Enter presses the buttons too
keys n                                   # No: write and close
wait_program_end
status=0
wait "$program_pid" || status=$?
program_pid=
[ "$status" = 0 ] || x_fail "The program ended with status $status after the run."

if [ "$(two_questions_bytes | od -An -tx1)" != "$(od -An -tx1 "$file")" ]; then
  echo "The written file differs:" >&2
  iconv -f WINDOWS-1251 -t UTF-8 "$file" | cat -A >&2
  exit 1
fi
echo "Two questions written through the real window under Xvfb, byte for byte."
