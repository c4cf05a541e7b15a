#!/usr/bin/env bash
# Starts the real program under Xvfb with a window manager (openbox), which
# frames every window, and checks that a message box is centred on the
# screen with its frame: the framed "Error" box that cancelling the question
# file dialog brings up. With a second argument, saves screenshots of both
# file dialogs and of the box into that folder.
set -euo pipefail
# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state
program=$1
shots=${2:-}

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  program=$1; shots=$2
  openbox & wm=$!
  trap "kill $wm 2>/dev/null || true" EXIT
  # A window mapped before the window manager runs may never be framed.
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$program" & pid=$!
  trap "kill $pid $wm 2>/dev/null || true" EXIT
  # Waits until a window of that title is shown; prints its id.
  window() {
    for _ in $(seq 1 100); do
      if id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ]; then
        echo "$id"; return 0
      fi
      sleep 0.1
    done
    echo "No window \"$1\" appeared." >&2; return 1
  }
  shot() { if [ -n "$shots" ]; then sleep 0.7; import -window root "$shots/$1"; fi; }
  form=$(window Form1)
  xdotool windowactivate --sync "$form"; sleep 0.5
  xdotool key --delay 150 Tab Return         # the start page button: the question file dialog
  window "Открытие для добавления вопросов" >/dev/null
  shot question-file-dialog.png
  xdotool key --delay 150 Escape             # no file: the "Error" box
  box=$(window Error)
  shot error-box.png
  # The framed box: the client area of the box widened by the frame extents
  # that the window manager puts on it.
  centred=
  for _ in $(seq 1 50); do
    # xwininfo, not xdotool: under a reparenting window manager xdotool
    # counts the frame into the position twice.
    info=$(xwininfo -id "$box")
    X=$(sed -n "s/.*Absolute upper-left X: *//p" <<< "$info")
    Y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<< "$info")
    WIDTH=$(sed -n "s/^ *Width: *//p" <<< "$info")
    HEIGHT=$(sed -n "s/^ *Height: *//p" <<< "$info")
    extents=$(xprop -id "$box" _NET_FRAME_EXTENTS | grep -o "[0-9].*" | tr -d " ")
    IFS=, read -r left right top bottom <<< "${extents:-0,0,0,0}"
    # Twice the centre of the framed box against the screen size, so no halves are lost.
    cx=$((2 * (X - left) + WIDTH + left + right)); cy=$((2 * (Y - top) + HEIGHT + top + bottom))
    if [ "$((cx - 1280))" -ge -2 ] && [ "$((cx - 1280))" -le 2 ] &&
       [ "$((cy - 1024))" -ge -2 ] && [ "$((cy - 1024))" -le 2 ] && [ -n "$extents" ]; then
      centred=1; break
    fi
    sleep 0.1
  done
  echo "framed box: client ${WIDTH}x${HEIGHT} at $X,$Y, frame $left,$right,$top,$bottom; centre ($((cx / 2)).$((cx % 2 * 5)), $((cy / 2)).$((cy % 2 * 5))) on a 1280x1024 screen"
  [ -n "$centred" ] || { echo "The framed \"Error\" box is not centred on the screen." >&2; exit 1; }
  if [ -n "$shots" ]; then
    xdotool key --delay 150 Return; sleep 0.5   # OK; the focus is back on the start page button
    xdotool key --delay 150 Return
    window "Открытие для добавления вопросов" >/dev/null; sleep 0.5
    xdotool type --delay 40 "$shots/questions.tst"; xdotool key --delay 150 Return; sleep 1
    xdotool key --delay 150 Tab Tab space Return  # tick "добавить рисунок", the bottom button
    sleep 1.5; shot picture-dialog.png
  fi
' wm-check "$program" "$shots"
echo "The framed message box is centred under a window manager."
