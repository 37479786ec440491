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
# Right of where the blinking text cursor stands in an empty box.
answer_box() { colours "$1" 112 139 108 15; }
puppy() { colours "$1" 272 112 78 105; }
beside_puppy() { colours "$1" 351 112 42 105; }
portrait() { colours "$1" 272 120 105 105; }
score_text() { convert "$artefacts/$1.png" -crop 60x13+336+16 +repage -format '%#' info:; }
time_bar() { colours "$1" 10 10 253 13; }

# shows STEP CHECK...: shoots the window as STEP until every CHECK (a shell test reading
# that shot) holds, for up to 10 s, so a slow machine only makes the test slower; then fails
# with the first check that does not hold.
shows() {
    local step=$1 check
    shift
    for _ in $(seq 40); do
        shoot "$step"
        for check in "$@"; do eval "$check" || continue 2; done
        return 0
    done
    for check in "$@"; do eval "$check" || fail "after step $step: $check does not hold"; done
}

shows start '[[ $(puppy start) -eq 1 ]]' '[[ $(portrait start) -eq 1 ]]' \
    '[[ $(answer_box start) -eq 1 ]]'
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
