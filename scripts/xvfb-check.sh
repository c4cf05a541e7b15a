#!/usr/bin/env bash
# Starts the real program under Xvfb and checks that its window "Form1"
# appears. With a second argument, saves a screenshot of the screen there.
set -euo pipefail
# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state
program=$1
shot=${2:-}

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  program=$1; shot=$2
  "$program" & pid=$!
  found=
  for _ in $(seq 1 200); do
    if xwininfo -root -tree | grep -q "\"Form1\""; then found=1; break; fi
    sleep 0.1
  done
  if [ -n "$found" ] && [ -n "$shot" ]; then sleep 0.5; import -window root "$shot"; fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$found" ]
' check "$program" "$shot" || { echo "The window \"Form1\" did not appear under Xvfb." >&2; exit 1; }
echo "The window \"Form1\" appeared under Xvfb."
