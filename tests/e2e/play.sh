#!/usr/bin/env bash
# Plays the built drill on its own X server with real key events and checks what the window
# shows. Usage: play.sh PROGRAM ARTEFACT_DIR
# XCLOSE names the helper that asks a window to close.
# Leaves start.png, right.png and wrong.png (the window after each step) in ARTEFACT_DIR.
set -euo pipefail
source "$(dirname "$0")/../support/xserver.sh"

program=$1
artefacts=$2
mkdir -p "$artefacts"
begin_session

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_xserver "$work" || fail "no X server"

start_drill "$program" || fail "the drill did not start"
eval "$(xdotool getwindowgeometry --shell "$window")"
origin_x=$X
origin_y=$Y
[[ $WIDTH -eq 419 && $HEIGHT -eq 266 ]] || fail "client area is ${WIDTH}x$HEIGHT, not 419x266"

shoot() {
    import -window root -crop "${WIDTH}x${HEIGHT}+${origin_x}+${origin_y}" +repage "$artefacts/$1.png"
}
# Number of distinct colours in a rectangle of the window: 1 means plain background.
colours() {
    convert "$artefacts/$1.png" -crop "$4x$5+$2+$3" +repage -format '%k' info:
}
# The answer box's inside, the picture boxes and the score text.
answer_box() { colours "$1" 107 139 115 15; }
puppy() { colours "$1" 272 112 78 105; }
beside_puppy() { colours "$1" 351 112 42 105; }
portrait() { colours "$1" 272 120 105 105; }
score_text() { convert "$artefacts/$1.png" -crop 60x13+336+16 +repage -format '%#' info:; }
time_bar() { colours "$1" 10 10 253 13; }

shoot start
[[ $(puppy start) -eq 1 && $(portrait start) -eq 1 ]] || fail "a picture shows at start-up"
[[ $(answer_box start) -eq 1 ]] || fail "the answer box is not empty at start-up"

# Before any game the prompt is the caption "Label1": typing it is a right answer.
xdotool key Tab
xdotool type --delay 50 'Label1'
sleep 0.3
shoot typed
[[ $(answer_box typed) -gt 1 ]] || fail "typed text does not show in the answer box"
xdotool key Return
sleep 0.5
shoot right
[[ $(puppy right) -gt 50 ]] || fail "the puppy does not show after a right answer"
[[ $(beside_puppy right) -eq 1 ]] || fail "the puppy is not 78 pixels wide"
[[ $(answer_box right) -eq 1 ]] || fail "the answer box was not emptied after Enter"
[[ $(score_text right) != "$(score_text start)" ]] || fail "the score text did not change"

# Back to the start button, start a game, let the time bar move, then answer wrongly.
xdotool key shift+Tab
xdotool key space
sleep 2.5
xdotool type --delay 50 '틀림'
xdotool key Return
sleep 0.5
shoot wrong
[[ $(time_bar wrong) -gt 1 ]] || fail "the time bar did not move during the game"
[[ $(portrait wrong) -gt 50 ]] || fail "the portrait does not show after a wrong answer"
[[ $(answer_box wrong) -eq 1 ]] || fail "the answer box was not emptied after Enter"

kill -0 "$drill_pid" || fail "the drill ended during the game: $(cat "$work/drill.log")"
# Closing the window mid-game ends the program at once, with status 0.
"${XCLOSE:-xclose}" "$window"
for _ in $(seq 50); do kill -0 "$drill_pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$drill_pid" || status=$?
drill_pid=
[[ $status -eq 0 ]] || fail "the drill ended with status $status: $(cat "$work/drill.log")"
echo "1 passed, 0 failed"
