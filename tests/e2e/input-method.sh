#!/usr/bin/env bash
# Types into the built drill through a real Korean input method (ibus-hangul, 2-beolsik) on its
# own X server and D-Bus session, and checks what the window shows: the syllable being composed
# shows in the answer box, and Enter pressed while the last syllable is still being composed
# empties the box for good (no syllable committed late into the emptied box); and the word
# shown, typed whole with Enter while its last syllable is composed, is judged right (the word
# and the score are read through the accessibility tree).
# Usage: input-method.sh PROGRAM ARTEFACT_DIR. Exits 77 (skipped) when ibus, ibus-hangul, the AT-SPI bus
# or python3-pyatspi is missing.
# Leaves composing.png, wrong.png, later.png and restarted.png in ARTEFACT_DIR.
# The checks given to shows are evaluated on each shot, not here.
# shellcheck disable=SC2016
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/imetest.sh"
need_tools ibus-daemon ibus gsettings
need_file ibus-hangul /usr/share/ibus/component/hangul.xml
need_atspi
on_private_bus "$0" "$@"
begin_ime_test

start_xserver "$work" || fail "no X server"

stop_ibus() {
    ibus exit >/dev/null 2>&1 || true
    end_session
}
trap stop_ibus EXIT

start_ibus_hangul

export QT_IM_MODULE=ibus
start_atspi
start_drill "$program" || fail "the drill did not start"
locate_window

# ibus-hangul has the syllable being composed drawn inverted: a dark block in the answer box,
# with rows dark 8 pixels on end, which typed letters never are.
composing_block() {
    convert "$artefacts/$1.png" -crop 116x17+106+138 +repage -colorspace gray -threshold 30% \
        -negate -morphology Erode Rectangle:8x1 -format '%[fx:round(w*h*mean)]' info:
}

# The start button has the keyboard; a game puts it in the answer box.
xdotool key space
shows started '[[ $(time_bar started) -gt 1 ]]' '[[ $(portrait started) -eq 1 ]]'

# 상벼 in 2-beolsik: 상 is committed when ㅂ starts the next syllable, 벼 stays composed.
for key in t k d q u; do
    xdotool key "$key"
    sleep 0.1
done
shows composing '[[ $(answer_box composing) -gt 1 ]]' '[[ $(composing_block composing) -ge 4 ]]'

# No word of the drill is 상벼: a wrong answer, judged with the last syllable still composed.
xdotool key Return
shows wrong '[[ $(portrait wrong) -gt 50 ]]' '[[ $(answer_box wrong) -eq 1 ]]'
# A syllable the input method commits late would land in the emptied box.
sleep 1.5
shoot later
[[ $(answer_box later) -eq 1 ]] || fail "the answer box is not empty 1.5 s after Enter"
[[ $(composing_block later) -eq 0 ]] || fail "a syllable is being composed after Enter"

# Clicking the start button while a syllable is composed: Qt commits it as the box loses the
# focus and ibus-hangul commits it once more later; neither may turn up in the new game's box.
for key in t k d q u; do
    xdotool key "$key"
    sleep 0.1
done
shows composing-again '[[ $(composing_block composing-again) -ge 4 ]]'
xdotool mousemove $((origin_x + 333)) $((origin_y + 60)) click 1
shows restarted '[[ $(portrait restarted) -eq 1 ]]' '[[ $(answer_box restarted) -eq 1 ]]'
sleep 1.5
shoot restarted
[[ $(answer_box restarted) -eq 1 ]] ||
    fail "a syllable composed before the start turned up in the new game's answer box"
rm -f "$artefacts/started.png" "$artefacts/composing-again.png"

# The word shown, typed whole in the new game: judged right.
answers_right || fail "a whole word typed through ibus-hangul was not judged right"

kill -0 "$drill_pid" || fail "the drill ended during the game: $(cat "$work/drill.log")"
echo "1 passed, 0 failed"
