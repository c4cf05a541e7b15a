# shellcheck shell=bash
# What the scripts that run the real program under Xvfb share: an X server
# on a display that no other server holds, a state folder of their own, the
# program's start and end, keys as an author types them, and waits for what
# each step brings (a window with the keyboard, a page, a file, the program's
# end) in place of pauses. Sourced after `set -euo pipefail`; the caller sets
# program to the program's path.

x_work=$(mktemp -d)
x_server=
x_wm=
program_pid=

x_cleanup() {
  local pid
  for pid in $program_pid $x_wm $x_server; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$x_work"
}
trap x_cleanup EXIT

# The program gets a state folder of its own: no recovery journal of an
# earlier run is offered, and none of this one is left behind.
export XDG_STATE_HOME="$x_work/state"
# And a runtime folder, which a bare X session lacks.
export XDG_RUNTIME_DIR="$x_work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

x_fail() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# Runs the command until it succeeds, for at most the seconds given; fails
# when it never did.
poll_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# As poll_for, and the script fails saying what did not come. The time
# allowed is generous: a loaded machine only makes the wait longer, never the
# check weaker.
wait_for() {
  local what=$1
  shift
  poll_for "$@" || x_fail "$what did not come within $1 s"
}

# An X server of our own, of the screen size given (1024x768 by default). It
# picks a display that no other server holds and tells its number (-displayfd),
# so that runs side by side do not meet.
start_x() {
  local size=${1:-1024x768}
  : >"$x_work/display"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$x_work/display" 2>/dev/null &
  x_server=$!
  wait_for "the X server" 30 test -s "$x_work/display"
  DISPLAY=":$(cat "$x_work/display")"
  export DISPLAY
}

stop_x() {
  stop_wm
  kill "$x_server" 2>/dev/null || true
  wait "$x_server" 2>/dev/null || true
  x_server=
}

wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }

# A window manager (openbox), which frames every window. A window mapped
# before it runs may never be framed, so it is waited for.
start_wm() {
  openbox >/dev/null 2>&1 &
  x_wm=$!
  wait_for "the window manager" 30 wm_running
}

stop_wm() {
  if [ -n "$x_wm" ]; then
    kill "$x_wm" 2>/dev/null || true
    wait "$x_wm" 2>/dev/null || true
    x_wm=
  fi
}

start_program() {
  # shellcheck disable=SC2154 # the caller sets program
  "$program" &
  program_pid=$!
}

program_ended() { ! kill -0 "$program_pid" 2>/dev/null; }

wait_program_end() { wait_for "the program's end" 30 program_ended; }

# The id of the shown window titled exactly title; nothing when there is none.
window_id() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

has_window() { [ -n "$(window_id "$1")" ]; }

# Waits until a window titled title is shown; prints its id.
wait_window() {
  wait_for "the window \"$1\"" 30 has_window "$1"
  window_id "$1"
}

has_keyboard() { [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ]; }

# Waits until the window titled title has the keyboard: the keys sent next
# are its own. Every dialog that opens or closes is waited for so; within one
# window the keys keep their order.
wait_keyboard() { wait_for "the window \"$1\" with the keyboard" 30 has_keyboard "$1"; }

# The client size of a window, as "WIDTHxHEIGHT"; nothing for no window (with
# an empty id, xwininfo would wait for a click on the screen).
client_size() {
  [ -n "$1" ] || return 1
  xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}

form_has_size() { [ "$(client_size "$(window_id Form1)")" = "$1" ]; }

# Waits until Form1's client area has the size of the page named.
wait_page() { wait_for "the $1 page ($2)" 30 form_has_size "$2"; }

# Whether the window $box with its frame (the client area widened by the
# frame extents that the window manager puts on it) is in the middle of the
# screen of $screen_width x $screen_height, within a pixel. Sets X, Y, WIDTH,
# HEIGHT, left, right, top, bottom and twice the centre, cx and cy.
box_centred() {
  # xwininfo, not xdotool: under a reparenting window manager xdotool counts
  # the frame into the position twice.
  local info extents
  [ -n "$box" ] || return 1
  info=$(xwininfo -id "$box")
  X=$(sed -n "s/.*Absolute upper-left X: *//p" <<< "$info")
  Y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<< "$info")
  WIDTH=$(sed -n "s/^ *Width: *//p" <<< "$info")
  HEIGHT=$(sed -n "s/^ *Height: *//p" <<< "$info")
  extents=$(xprop -id "$box" _NET_FRAME_EXTENTS | grep -o "[0-9].*" | tr -d " ")
  [ -n "$extents" ] || return 1
  IFS=, read -r left right top bottom <<< "$extents"
  # Twice the centre of the framed box against the screen size, so no halves are lost.
  cx=$((2 * (X - left) + WIDTH + left + right))
  cy=$((2 * (Y - top) + HEIGHT + top + bottom))
  # shellcheck disable=SC2154 # the caller sets the screen size
  [ "$((cx - screen_width))" -ge -2 ] && [ "$((cx - screen_width))" -le 2 ] &&
    [ "$((cy - screen_height))" -ge -2 ] && [ "$((cy - screen_height))" -le 2 ]
}

# Keys and text as the author types them. xdotool binds a character missing
# from the keyboard map (Cyrillic) to a spare key for each stroke; the delay
# lets the program take in each new map before its key.
keys() { xdotool key --delay 100 "$@"; }
text() { xdotool type --delay 50 -- "$1"; }

pixels_of() { identify -format '%#' "$1" 2>/dev/null; }

# Saves a picture of the window given (the whole screen by default) into
# file, once two pictures in a row are the same: the window has painted what
# it was sent. A blinking caret may be caught either way.
shot() {
  local file=$1 window=${2:-root} previous=
  for _ in $(seq 1 100); do
    import -window "$window" "$x_work/shot.png"
    if [ -n "$previous" ] && [ "$(pixels_of "$x_work/shot.png")" = "$previous" ]; then
      mv "$x_work/shot.png" "$file"
      return 0
    fi
    previous=$(pixels_of "$x_work/shot.png")
    sleep 0.2
  done
  x_fail "the picture for $file did not settle"
}

# The run that the real-window checks drive, as an author types it: from the
# start page two questions, the second one's answers typed but not yet
# taken. The first press of the buttons is by the key given (Return or the
# keypad's Enter), and so is the last, which brings "Information" with the
# keyboard: another question?
#   Два и два?  четыре 0, пять 1
#   Q2          ,a 0, .b 1, c -5
type_two_questions() {
  local file=$1 enter=$2
  wait_keyboard Form1
  keys Tab "$enter"                     # "Создать новый файл вопросов"
  wait_keyboard "Открытие для добавления вопросов"
  text "$file"
  keys Return
  wait_keyboard Form1
  wait_page question 436x200
  keys Tab Tab Tab Tab                  # no focus, then round to the question field
  text "Два и два?"
  keys Tab space                        # the bottom button: two options
  wait_page answers 436x134
  keys Tab; text "четыре"; keys Tab; text "пять"
  keys Tab Tab; text "1"                # the second score
  keys Tab Tab                          # the bottom button, the first option text
  keys Return                           # Enter presses the bottom button
  wait_keyboard Information
  keys y                                # Yes: another question
  wait_keyboard Form1
  wait_page question 436x200
  keys Tab Tab Tab Tab; text "Q2"
  keys shift+Tab Up Tab Tab space       # three options
  wait_page answers 436x154
  keys Tab; text ",a"; keys Tab; text ".b"; keys Tab; text "c"
  keys Tab Tab Tab; text "-5"           # the second score stays 1 from before
  keys Tab Tab
  keys "$enter"
  wait_keyboard Information
}

# The bytes of the file those two questions make, in Windows-1251 with CR LF.
two_questions_bytes() {
  printf '\xc4\xe2\xe0 \xe8 \xe4\xe2\xe0?\r\n.\r\n\xf7\xe5\xf2\xfb\xf0\xe5\r\n,0\r\n\xef\xff\xf2\xfc\r\n.1\r\n'
  printf 'Q2\r\n.\r\n,a\r\n,0\r\n.b\r\n,1\r\nc\r\n.-5\r\n'
}
