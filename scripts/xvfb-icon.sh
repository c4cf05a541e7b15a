#!/usr/bin/env bash
# Starts the real program under Xvfb and checks that its window carries the
# program's icon (_NET_WM_ICON) in every size, for the window manager and the
# task bar, and the class the desktop entry is matched by.
set -euo pipefail
# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state
program=$1

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  program=$1
  "$program" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  for _ in $(seq 1 100); do xdotool search --name "^Form1$" >/dev/null 2>&1 && break; sleep 0.1; done
  window=$(xdotool search --name "^Form1$" | head -1)
  expected="Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) "
  # The icon follows the first paint of the window.
  for _ in $(seq 1 50); do
    icon=$(xprop -id "$window" _NET_WM_ICON | grep -a -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " ")
    [ "$icon" = "$expected" ] && break
    sleep 0.1
  done
  class=$(xprop -id "$window" WM_CLASS)
  if [ "$icon" != "$expected" ]; then echo "The window icon is \"$icon\", not \"$expected\"." >&2; exit 1; fi
  case "$class" in *\"tstwriter\"*) ;; *) echo "The window class is $class." >&2; exit 1 ;; esac
' icon "$program"
echo "The window carries the program's icon in every size."
