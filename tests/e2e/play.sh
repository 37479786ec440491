#!/usr/bin/env bash
# Plays the built drill on its own X server with real key events and checks what the window
# shows. Usage: play.sh PROGRAM ARTEFACT_DIR
# XCLOSE names the helper that asks a window to close.
# Leaves start.png, right.png and wrong.png (the window after each step) in ARTEFACT_DIR.
# The checks given to shows are evaluated on each shot, not here.
# shellcheck disable=SC2016
set -euo pipefail
source "$(dirname "$0")/../support/xserver.sh"

program=$1
artefacts=$2
mkdir -p "$artefacts"
begin_session

start_xserver "$work" || fail "no X server"

start_drill "$program" || fail "the drill did not start"
locate_window
[[ $WIDTH -eq 419 && $HEIGHT -eq 266 ]] || fail "client area is ${WIDTH}x$HEIGHT, not 419x266"

shows start '[[ $(puppy start) -eq 1 ]]' '[[ $(portrait start) -eq 1 ]]' \
    '[[ $(answer_box start) -eq 1 ]]'
# shellcheck disable=SC2034 # read by a check below
start_score=$(score_text start)

# Before any game the prompt is the caption "Label1": typing it is a right answer.
xdotool key Tab
xdotool type --delay 50 'Label1'
shows typed '[[ $(answer_box typed) -gt 1 ]]'
xdotool key Return
# The puppy shows, 78 pixels wide; the answer box is emptied; the score text changes.
shows right '[[ $(puppy right) -gt 50 ]]' '[[ $(beside_puppy right) -eq 1 ]]' \
    '[[ $(answer_box right) -eq 1 ]]' '[[ $(score_text right) != "$start_score" ]]'

# Back to the start button, start a game, let the time bar move, then answer wrongly.
xdotool key shift+Tab
xdotool key space
shows started '[[ $(puppy started) -eq 1 ]]' '[[ $(time_bar started) -gt 1 ]]'
xdotool type --delay 50 '틀림'
xdotool key Return
shows wrong '[[ $(portrait wrong) -gt 50 ]]' '[[ $(answer_box wrong) -eq 1 ]]'
rm -f "$artefacts/started.png" "$artefacts/typed.png"

kill -0 "$drill_pid" || fail "the drill ended during the game: $(cat "$work/drill.log")"
# Closing the window mid-game ends the program at once, with status 0.
"${XCLOSE:-xclose}" "$window"
for _ in $(seq 50); do kill -0 "$drill_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$drill_pid" || status=$?
drill_pid=
[[ $status -eq 0 ]] || fail "the drill ended with status $status: $(cat "$work/drill.log")"
echo "1 passed, 0 failed"
