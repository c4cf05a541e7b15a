#!/usr/bin/env bash
# Starts the real program under Xvfb with a window manager (openbox) and a
# run left in its state folder, and checks that the recovery box, shown
# before the program's window, is centred on the screen with its frame.
set -euo pipefail
state=$(mktemp -d)
trap 'rm -rf "$state"' EXIT
export XDG_STATE_HOME=$state
program=$1

# A journal of two questions, as a killed run leaves it.
python3 - "$state" <<'PY'
import hashlib, os, sys
def entry(kind, payload):
    check = hashlib.sha256(kind + b" " + payload).hexdigest()[:16].encode()
    return kind + b" " + str(len(payload)).encode() + b" " + check + b"\n" + payload + b"\n"
folder = os.path.join(sys.argv[1], "tstwriter")
os.makedirs(folder, mode=0o700)
question = b"\nQ\n.\na\n,0\nb\n.1\n"
with open(os.path.join(folder, "20260101-000000000-1-0.journal"), "wb") as journal:
    journal.write(b"tstwriter recovery journal 1\n" + entry(b"file", b"/tmp/q.tst") +
                  entry(b"question", question) + entry(b"question", question))
PY

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -euo pipefail
  program=$1
  openbox & wm=$!
  trap "kill $wm 2>/dev/null || true" EXIT
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  "$program" & pid=$!
  trap "kill $pid $wm 2>/dev/null || true" EXIT
  box=
  for _ in $(seq 1 100); do
    box=$(xdotool search --onlyvisible --name "^Confirm\$" 2>/dev/null | head -1) && [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] || { echo "No recovery box appeared." >&2; exit 1; }
  centred=
  for _ in $(seq 1 50); do
    info=$(xwininfo -id "$box")
    X=$(sed -n "s/.*Absolute upper-left X: *//p" <<< "$info")
    Y=$(sed -n "s/.*Absolute upper-left Y: *//p" <<< "$info")
    WIDTH=$(sed -n "s/^ *Width: *//p" <<< "$info")
    HEIGHT=$(sed -n "s/^ *Height: *//p" <<< "$info")
    extents=$(xprop -id "$box" _NET_FRAME_EXTENTS | grep -o "[0-9].*" | tr -d " ")
    IFS=, read -r left right top bottom <<< "${extents:-0,0,0,0}"
    cx=$((2 * (X - left) + WIDTH + left + right)); cy=$((2 * (Y - top) + HEIGHT + top + bottom))
    if [ "$((cx - 1280))" -ge -2 ] && [ "$((cx - 1280))" -le 2 ] &&
       [ "$((cy - 1024))" -ge -2 ] && [ "$((cy - 1024))" -le 2 ] && [ -n "$extents" ]; then
      centred=1; break
    fi
    sleep 0.1
  done
  echo "recovery box: client ${WIDTH}x${HEIGHT} at $X,$Y, frame $left,$right,$top,$bottom; centre ($((cx / 2)).$((cx % 2 * 5)), $((cy / 2)).$((cy % 2 * 5)))"
  [ -n "$centred" ] || { echo "The framed recovery box is not centred on the screen." >&2; exit 1; }
' recovery-box "$program"
echo "The framed recovery box is centred under a window manager."
