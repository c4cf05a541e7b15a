#!/usr/bin/env bash
# Starts the real program under Xvfb with a window manager (openbox) and a
# run left in its state folder, and checks that the recovery box, shown
# before any window of the program, is centred on the screen with its frame.
set -euo pipefail
program=$1
source "$(dirname "$0")/xvfb-lib.sh"
screen_width=1280
screen_height=1024

# A journal of two questions, as a killed run leaves it.
python3 - "$XDG_STATE_HOME" <<'PY'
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

start_x "${screen_width}x${screen_height}"
start_wm
start_program
box=$(wait_window Confirm)
X=0 Y=0 WIDTH=0 HEIGHT=0 left=0 right=0 top=0 bottom=0 cx=0 cy=0
centred=1
poll_for 30 box_centred || centred=
echo "recovery box: client ${WIDTH}x${HEIGHT} at $X,$Y, frame $left,$right,$top,$bottom; centre ($((cx / 2)).$((cx % 2 * 5)), $((cy / 2)).$((cy % 2 * 5))) on a ${screen_width}x${screen_height} screen"
[ -n "$centred" ] || x_fail "The framed recovery box is not centred on the screen."
echo "The framed recovery box is centred under a window manager."
