#!/usr/bin/env bash
# Starts the real program under Xvfb and checks that its window carries the
# program's icon (_NET_WM_ICON) in every size, for the window manager and the
# task bar, and the class the desktop entry is matched by.
set -euo pipefail
program=$1
source "$(dirname "$0")/xvfb-lib.sh"

expected="Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) Icon (128 x 128) "
icon_of() { xprop -id "$1" _NET_WM_ICON | grep -a -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " "; }
has_icon() { [ "$(icon_of "$window")" = "$expected" ]; }

start_x
start_program
window=$(wait_window Form1)
# The icon follows the first paint of the window.
wait_for "the icon in every size ($expected)" 30 has_icon
class=$(xprop -id "$window" WM_CLASS)
case "$class" in
  *\"tstwriter\"*) ;;
  *) x_fail "The window class is $class." ;;
esac
echo "The window carries the program's icon in every size."
