#!/usr/bin/env bash
# The recovery journal with the real program under Xvfb, driven by keys as an
# author would: two complete questions and a half-typed third, then the run
# ends by a kill (SIGKILL), by SIGTERM, or by the end of the X server. The
# next start offers the two questions; Yes, then closing the window and Yes
# to saving, writes exactly those two records.
set -euo pipefail
program=$1
work=$(mktemp -d)
xpid=
wmpid=
cleanup() {
  [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null || true
  [ -n "$xpid" ] && kill "$xpid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "xvfb-recovery: $*" >&2; exit 1; }

# An X server of our own, so that its end can be one of the ways a run ends.
start_x() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
  xpid=$!
  for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
}

stop_x() {
  [ -n "$wmpid" ] && { kill "$wmpid" 2>/dev/null || true; wait "$wmpid" 2>/dev/null || true; wmpid=; }
  kill "$xpid" 2>/dev/null || true
  wait "$xpid" 2>/dev/null || true
  xpid=
  : >"$work/display"
}

wait_window() {
  for _ in $(seq 1 100); do xdotool search --name "$1" >/dev/null 2>&1 && return 0; sleep 0.1; done
  fail "no window \"$1\""
}

# Complete questions in the journals of the state folder.
kept_questions() {
  cat "$XDG_STATE_HOME"/tstwriter/*.journal 2>/dev/null |
    grep -a -c '^question [0-9]* [0-9a-f]\{16\}$' || true
}

keys() { xdotool key --delay 120 "$@"; sleep 0.3; }
text() { xdotool type --delay 50 -- "$1"; sleep 0.3; }

# Two questions complete, the third's text half typed; the window stays.
author_run() {
  local file=$1
  "$program" & pid=$!
  wait_window "^Form1$"
  sleep 0.5
  keys Tab Return                       # "Создать новый файл вопросов"
  sleep 1.2; text "$file"; keys Return  # the file dialog
  sleep 1.2
  keys Tab Tab Tab Tab; text "Два и два?"
  keys Tab space                        # the bottom button: two options
  keys Tab; text "четыре"; keys Tab; text "пять"
  keys Tab Tab; text "1"
  keys Tab Tab
  keys Return
  sleep 1; keys y                       # Yes: another question
  sleep 0.8
  keys Tab Tab Tab Tab; text "Q2"
  keys shift+Tab Up Tab Tab space       # three options
  keys Tab; text ",a"; keys Tab; text ".b"; keys Tab; text "c"
  keys Tab Tab Tab; text "-5"
  keys Tab Tab
  keys Return
  sleep 1; keys y                       # Yes: a third question
  sleep 0.8
  keys Tab Tab Tab Tab; text "half typ"
  for _ in $(seq 1 50); do [ "$(kept_questions)" = 2 ] && break; sleep 0.1; done
  [ "$(kept_questions)" = 2 ] || fail "the journal holds $(kept_questions) questions, not 2"
}

# The next start: Yes to the offer, then the window closed, Yes to saving.
recover_and_close() {
  openbox >/dev/null 2>&1 & wmpid=$!   # closing a window is the window manager's work
  sleep 0.5
  "$program" & pid=$!
  wait_window "^Confirm$"
  shot="$work/offer-$1.png"
  import -window root "$shot"
  [ -n "${TSTWRITER_SHOTS:-}" ] && cp "$shot" "$TSTWRITER_SHOTS/"
  keys Return                           # "&Yes" is the default
  wait_window "^Form1$"
  sleep 0.8
  keys alt+F4                           # close the window
  wait_window "^Confirm$"
  keys Return                           # "&Yes": save the questions
  for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  ! kill -0 "$pid" 2>/dev/null || fail "the program did not end after saving"
  wait "$pid" || fail "the program ended with status $?"
}

expected=$(printf 'Два и два?\r\n.\r\nчетыре\r\n,0\r\nпять\r\n.1\r\nQ2\r\n.\r\n,a\r\n,0\r\n.b\r\n,1\r\nc\r\n.-5\r\n' |
  iconv -f UTF-8 -t WINDOWS-1251 | od -An -tx1)

for ending in kill term server; do
  export XDG_STATE_HOME="$work/state-$ending"
  file="$work/$ending.tst"
  start_x
  author_run "$file"
  case $ending in
    kill) kill -KILL "$pid"; status=0; wait "$pid" || status=$?
          [ "$status" = 137 ] || fail "kill -KILL: status $status" ;;
    term) kill -TERM "$pid"; status=0; wait "$pid" || status=$?
          [ "$status" = 143 ] || fail "kill -TERM: status $status, not the end by SIGTERM" ;;
    server) stop_x; status=0; wait "$pid" || status=$?
            [ "$status" != 0 ] || fail "the program ended well without its X server" ;;
  esac
  [ ! -e "$file" ] || fail "$ending: the file was written before the offer"
  [ -n "$xpid" ] || start_x
  recover_and_close "$ending"
  stop_x
  actual=$(od -An -tx1 "$file")
  if [ "$expected" != "$actual" ]; then
    echo "$ending: the recovered file differs:" >&2
    iconv -f WINDOWS-1251 -t UTF-8 "$file" | cat -A >&2
    exit 1
  fi
  [ -z "$(ls -A "$XDG_STATE_HOME/tstwriter" | grep -v '^damaged$' || true)" ] ||
    fail "$ending: a journal is left after the write"
  echo "$ending: the two questions were offered and written, byte for byte."
done
