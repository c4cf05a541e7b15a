#!/usr/bin/env bash
# Takes a screenshot of each page (start, question, answers) of the real
# program under Xvfb, driven with the keyboard, into docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/src/main/tstwriter}
out=${2:-docs}
mkdir -p "$out"
source scripts/xvfb-lib.sh

start_x
start_program
form=$(wait_window Form1)
wait_keyboard Form1
shot "$out/page-start.png" "$form"
keys Tab Return                          # the start page button: the file dialog
wait_keyboard "Открытие для добавления вопросов"
text "$x_work/questions.tst"
keys Return
wait_keyboard Form1
wait_page question 436x200
keys Tab Tab Tab Tab                     # to the question field
text "Сколько будет два и два?"
keys shift+Tab Up                        # three options
shot "$out/page-question.png" "$form"
keys Tab Tab space                       # the bottom button
wait_page answers 436x154
keys Tab; text "три"
keys Tab; text "четыре"
keys Tab; text "пять"
keys Tab Tab; text "1"
shot "$out/page-answers.png" "$form"
echo "Screenshots in $out/."
