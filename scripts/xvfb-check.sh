#!/usr/bin/env bash
# Starts the real program under Xvfb and checks that its window "Form1"
# appears. With a second argument, saves a screenshot of the screen there.
set -euo pipefail
program=$1
shot_file=${2:-}
source "$(dirname "$0")/xvfb-lib.sh"

start_x
start_program
wait_window Form1 >/dev/null
if [ -n "$shot_file" ]; then
  wait_keyboard Form1
  shot "$shot_file"
fi
echo "The window \"Form1\" appeared under Xvfb."
