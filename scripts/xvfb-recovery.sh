#!/usr/bin/env bash
# The recovery journal with the real program under Xvfb, driven by keys as an
# author would: two complete questions and a half-typed third, then the run
# ends by a kill (SIGKILL), by SIGTERM, or by the end of the X server. The
# next start offers the two questions; Yes, then closing the window and Yes
# to saving, writes exactly those two records.
set -euo pipefail
program=$1
source "$(dirname "$0")/xvfb-lib.sh"

# Complete questions in the journals of the state folder.
kept_questions() {
  cat "$XDG_STATE_HOME"/tstwriter/*.journal 2>/dev/null |
    grep -a -c '^question [0-9]* [0-9a-f]\{16\}$' || true
}
keeps_two_questions() { [ "$(kept_questions)" = 2 ]; }

# Two questions complete, the third's text half typed; the window stays.
author_run() {
  local file=$1
  start_program
  type_two_questions "$file" Return
  keys y                                # Yes: a third question
  wait_keyboard Form1
  wait_page question 436x200
  keys Tab Tab Tab Tab; text "half typ"
  wait_for "two questions in the journal" 30 keeps_two_questions
}

# The next start: Yes to the offer, then the window closed, Yes to saving.
recover_and_close() {
  start_wm                              # closing a window is the window manager's work
  start_program
  wait_keyboard Confirm
  shot "$x_work/offer-$1.png"
  [ -z "${TSTWRITER_SHOTS:-}" ] || cp "$x_work/offer-$1.png" "$TSTWRITER_SHOTS/"
  keys Return                           # "&Yes" is the default
  wait_keyboard Form1
  keys alt+F4                           # close the window
  wait_keyboard Confirm
  keys Return                           # "&Yes": save the questions
  wait_program_end
  local status=0
  wait "$program_pid" || status=$?
  program_pid=
  [ "$status" = 0 ] || x_fail "the program ended with status $status"
}

expected=$(two_questions_bytes | od -An -tx1)

for ending in kill term server; do
  export XDG_STATE_HOME="$x_work/state-$ending"
  file="$x_work/$ending.tst"
  start_x
  author_run "$file"
  status=0
  case $ending in
    kill) kill -KILL "$program_pid"; wait "$program_pid" || status=$?
          [ "$status" = 137 ] || x_fail "kill -KILL: status $status" ;;
    term) kill -TERM "$program_pid"; wait "$program_pid" || status=$?
          [ "$status" = 143 ] || x_fail "kill -TERM: status $status, not the end by SIGTERM" ;;
    server) stop_x; wait "$program_pid" || status=$?
            [ "$status" != 0 ] || x_fail "the program ended well without its X server" ;;
  esac
  program_pid=
  [ ! -e "$file" ] || x_fail "$ending: the file was written before the offer"
  [ -n "$x_server" ] || start_x
  recover_and_close "$ending"
  stop_x
  actual=$(od -An -tx1 "$file")
  if [ "$expected" != "$actual" ]; then
    echo "$ending: the recovered file differs:" >&2
    iconv -f WINDOWS-1251 -t UTF-8 "$file" | cat -A >&2
    exit 1
  fi
  [ -z "$(ls -A "$XDG_STATE_HOME/tstwriter" | grep -v '^damaged$' || true)" ] ||
    x_fail "$ending: a journal is left after the write"
  echo "$ending: the two questions were offered and written, byte for byte."
done
