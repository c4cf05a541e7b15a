#!/usr/bin/env bash
# Starts the real program under Xvfb with a window manager (openbox), which
# frames every window, and checks that a message box is centred on the
# screen with its frame: the framed "Error" box that cancelling the question
# file dialog brings up. With a second argument, saves screenshots of both
# file dialogs and of the box into that folder.
set -euo pipefail
program=$1
shots=${2:-}
source "$(dirname "$0")/xvfb-lib.sh"
file_dialog="Открытие для добавления вопросов"
screen_width=1280
screen_height=1024

shot_into() { [ -z "$shots" ] || shot "$shots/$1"; }

start_x "${screen_width}x${screen_height}"
start_wm
start_program
form=$(wait_window Form1)
xdotool windowactivate --sync "$form"
wait_keyboard Form1
keys Tab Return                          # the start page button: the question file dialog
wait_keyboard "$file_dialog"
shot_into question-file-dialog.png
keys Escape                              # no file: the "Error" box
wait_keyboard Error
box=$(window_id Error)
shot_into error-box.png
X=0 Y=0 WIDTH=0 HEIGHT=0 left=0 right=0 top=0 bottom=0 cx=0 cy=0
centred=1
poll_for 30 box_centred || centred=
echo "framed box: client ${WIDTH}x${HEIGHT} at $X,$Y, frame $left,$right,$top,$bottom; centre ($((cx / 2)).$((cx % 2 * 5)), $((cy / 2)).$((cy % 2 * 5))) on a ${screen_width}x${screen_height} screen"
[ -n "$centred" ] || x_fail "The framed \"Error\" box is not centred on the screen."
if [ -n "$shots" ]; then
  keys Return                            # OK; the focus is back on the start page button
  wait_keyboard Form1
  keys Return
  wait_keyboard "$file_dialog"
  text "$shots/questions.tst"
  keys Return
  wait_keyboard Form1
  keys Tab Tab space Return              # tick "добавить рисунок", the bottom button
  wait_keyboard Open                     # the picture dialog has the default title
  shot_into picture-dialog.png
fi
echo "The framed message box is centred under a window manager."
