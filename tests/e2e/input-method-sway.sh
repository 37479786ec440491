#!/usr/bin/env bash
# Types Korean into the built drill the way a current Wayland desktop has it typed: through the
# compositor's own text input. The compositor is sway, headless, with fcitx5-hangul (2-beolsik)
# as its input method over input-method-v2; the keys come from wtype as a virtual keyboard; the
# drill starts with no QT_IM_MODULE. A Qt of 6.7 or later binds sway's zwp_text_input_v3 and
# fcitx5 composes through sway; an older Qt binds no text input sway offers, and the drill
# picks fcitx5's own module on D-Bus. The test says which way it went (from the drill's Wayland
# messages and fcitx5's list of input contexts) and checks it is the way for the Qt in use.
# Then, read back through the accessibility tree: Enter on the empty box is judged wrong; the
# words shown, each typed whole with Enter pressed while the last syllable is still composed,
# are judged right, one of them with Backspace inside that syllable and, until one has come,
# one in which a final consonant moves on to start the next syllable (입 becomes 이벼); the score
# moves by one each time, and the answer box is empty after each Enter and still a while later.
# Usage: input-method-sway.sh PROGRAM ARTEFACT_DIR. Exits 77 (skipped) when sway, wtype, fcitx5,
# fcitx5-hangul, fcitx5's Qt 6 module, Qt's Wayland plugin, the AT-SPI bus or python3-pyatspi is
# missing. Leaves sway.log, fcitx5.log, drill.log (with the drill's Wayland messages) and
# typed.txt (what was typed and judged) in ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/imetest.sh"
need_tools sway wtype fcitx5
need_file fcitx5-hangul /usr/share/fcitx5/addon/hangul.conf
need_file fcitx5 /usr/share/fcitx5/addon/waylandim.conf
need_qt_plugin platforms wayland qt6-wayland
need_qt_plugin platforminputcontexts fcitx5 fcitx5-frontend-qt6
need_atspi
if [[ $(id -u) -eq 0 ]]; then
    need_tools setpriv
    id nobody >/dev/null 2>&1 || skip "there is no user nobody to run sway"
fi
on_private_bus "$0" "$@"
begin_ime_test
: >"$artefacts/typed.txt"

sway_pid=
fcitx5_pid=
stop_all() {
    local pid
    for pid in $fcitx5_pid $sway_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    end_session
}
trap stop_all EXIT

# fail MESSAGE: also says what the drill and fcitx5 said last; a removed root keeps no artefacts.
fail() {
    echo "FAIL: $*" >&2
    [[ -s $artefacts/drill.log ]] && grep -v '^\[' "$artefacts/drill.log" | tail -n 20 | sed 's/^/drill: /' >&2
    [[ -s $artefacts/fcitx5.log ]] && tail -n 10 "$artefacts/fcitx5.log" | sed 's/^/fcitx5: /' >&2
    exit 1
}

# sway will not run as root. Then it runs as nobody, in a runtime folder of its own, and the
# clients, root, reach its socket by its full path.
sway_runtime=$work/sway
mkdir -m 700 "$sway_runtime"
as_sway=()
if [[ $(id -u) -eq 0 ]]; then
    chmod 711 "$work"
    chown nobody: "$sway_runtime"
    as_sway=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'xwayland disable\n' >"$work/sway.conf"
env XDG_RUNTIME_DIR="$sway_runtime" WLR_BACKENDS=headless WLR_RENDERER=pixman \
    WLR_LIBINPUT_NO_DEVICES=1 "${as_sway[@]}" sway --config "$work/sway.conf" \
    >"$artefacts/sway.log" 2>&1 &
sway_pid=$!
socket=
for _ in $(seq 100); do
    socket=$(compgen -G "$sway_runtime/wayland-[0-9]" | sed -n 1p) && break
    sleep 0.1
done
[[ -S $socket ]] || fail "sway did not start: $(tail -n 5 "$artefacts/sway.log")"
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
unset DISPLAY

fcitx5_hangul_settings

# fcitx5's input contexts, one a line: "program:NAME frontend:FRONTEND ... focus:0|1". A call
# to its name before it has taken it would have D-Bus start another one.
fcitx5_contexts() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null |
        grep -q 'boolean true' || return 0
    dbus-send --session --print-reply=literal --dest=org.fcitx.Fcitx5 /controller \
        org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null | sed -n 's/^ *IC \[[0-9a-f]*\] //p'
}

# Its D-Bus front end serves Qt's fcitx5 module; its Wayland input method serves sway.
fcitx5 --disable=all --enable=dbus,dbusfrontend,keyboard,hangul,wayland,waylandim \
    >"$artefacts/fcitx5.log" 2>&1 &
fcitx5_pid=$!
for _ in $(seq 150); do
    fcitx5_contexts | grep -q 'frontend:wayland_v2' && break
    sleep 0.2
done
fcitx5_contexts | grep -q 'frontend:wayland_v2' ||
    fail "fcitx5 did not become sway's input method: $(tail -n 5 "$artefacts/fcitx5.log")"

start_atspi || fail "no accessibility bus"
unset QT_IM_MODULE
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$program" >"$artefacts/drill.log" 2>&1 &
drill_pid=$!
drill_word >/dev/null || fail "the drill did not start"

drill_answer() { DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" answer 2>/dev/null; }

drill_seconds() { DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" seconds 2>/dev/null; }

# new_game: presses the start button through its accessible action and waits for the game to
# start (its time bar back at the start). A key that fcitx5 passes on unused, as it does Space
# and Enter on the button, reaches the drill from a keyboard of fcitx5's own, which sway may
# announce with the key already down, and Qt rightly takes no press from that.
new_game() {
    local before
    # Before the first game its time bar is at the start already.
    before=99
    [[ $(drill_word) != Label1 ]] && before=$(drill_seconds)
    DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" start ||
        fail "the start button could not be pressed"
    for _ in $(seq 50); do
        [[ $(drill_word) != Label1 ]] && (($(drill_seconds) < before)) && break
        sleep 0.2
    done
    if [[ $(drill_word) == Label1 ]] || (($(drill_seconds) >= before)); then
        fail "the start button started no game"
    fi
    score=0
    echo "new game: word '$(drill_word)'" | tee -a "$artefacts/typed.txt"
    # The score shown stays the last game's until an answer: where it reads what a right one
    # would make it, a wrong one first, so that each judgement shows.
    [[ $(drill_score) != 1 ]] || judged "Enter on the empty box" "" wrong
}
# in_time: a new game where this one is past two thirds: no answer may meet its end, where a
# box takes the keyboard.
in_time() { (($(drill_seconds) <= 13)) || new_game; }

# judged NAME KEYS EXPECTED: sends KEYS and then Enter in one wtype call, as from one keyboard
# (each call makes a virtual keyboard of its own), and checks that the answer was judged as
# EXPECTED says (right or wrong): the score moves by one, and the answer box is empty afterwards.
judged() {
    local name=$1 keys=$2 expected=$3 word before after delta=-1 shown
    word=$(drill_word)
    before=$score
    [[ $expected == right ]] && delta=1
    score=$((before + delta))
    # The keys 60 ms apart, a space in KEYS standing for Backspace; Enter once the last
    # syllable has been composed a while.
    local -a sent=(-d 60) parts
    local part
    if [[ -n $keys ]]; then
        read -ra parts <<<"$keys"
        sent+=("${parts[0]}")
        for part in "${parts[@]:1}"; do sent+=(-k BackSpace "$part"); done
        sent+=(-s 300)
    fi
    wtype "${sent[@]}" -k Return
    if ! score_becomes "$score"; then
        echo "$name: '$keys' + Enter for '$word': the score reads $(drill_score), not $score" \
            >>"$artefacts/typed.txt"
        fail "$name: typing '$keys' and Enter for '$word' was not judged $expected"
    fi
    after=$(drill_answer)
    shown=$(drill_word)
    echo "$name: word '$word', keys '$keys' + Enter: judged $expected, score $before -> $score," \
        "answer box '${after}', next word '$shown'" | tee -a "$artefacts/typed.txt"
    [[ -z $after ]] || fail "$name: the answer box holds '$after' after Enter"
}

# keys_of WORD: its 2-beolsik keys in one string.
keys_of() { /usr/bin/python3 "$support_dir/drill-atspi.py" keys "$1" | tr -d '\n'; }

# moves KEYS: whether a final consonant moves on to start the next syllable when a vowel follows
# it: 입 + ㅕ is 이벼, 읿 + ㅕ is 일벼. The 2-beolsik vowel keys are koiOjpuPhynbml; ㄸ ㅃ ㅉ
# (E Q W) are never finals.
moves() {
    local vowel='[koiOjpuPhynbml]'
    [[ $1 =~ ${vowel}[^koiOjpuPhynbmlEQW]${vowel} ||
        $1 =~ ${vowel}(rt|sw|sg|fr|fa|fq|ft|fx|fv|fg|qt)${vowel} ]]
}

new_game

# Which way typing goes: the text-input-v3 object the drill enabled, and the input context that
# has fcitx5's focus.
qt=$(sed -n 's/.*libQt6Core\.so\.\([0-9.]*\).*/\1/p' <(
    ldd "$program" | awk '/libQt6Core/ { print $3 }' | xargs readlink -f))
for _ in $(seq 50); do
    focused=$(fcitx5_contexts | grep 'focus:1' | sed -n 1p | sed -n 's/.*frontend:\([^ ]*\).*/\1/p')
    [[ -n $focused ]] && break
    sleep 0.2
done
bound=$(grep -o 'wl_registry[@#][0-9]*\.bind([0-9]*, "zwp_text_input_manager_v[0-9]"' \
    "$artefacts/drill.log" | sed 's/.*"\(.*\)"/\1/' | sort -u | paste -sd, -) || true
grep -q 'zwp_text_input_v3[@#][0-9]*\.enable()' "$artefacts/drill.log" && enabled=yes || enabled=no
echo "Qt $qt; text input bound: ${bound:-none}; text-input-v3 enabled: $enabled;" \
    "fcitx5's focused input context: ${focused:-none}" | tee -a "$artefacts/typed.txt"
if [[ $(printf '%s\n' "$qt" 6.7 | sort -V | head -n 1) == 6.7 ]]; then
    [[ $enabled == yes && $focused == wayland_v2 ]] ||
        fail "Qt $qt did not type through sway's text-input-v3 and fcitx5's input method"
else
    [[ $enabled == no && $focused == dbus ]] ||
        fail "Qt $qt did not type through fcitx5's own module, the drill's choice where Qt cannot use sway's text input"
fi

in_time
judged "Enter on the empty box" "" wrong

# Whole words, the second with Backspace inside its last syllable (a wrong vowel after its
# initial consonant, taken back), until one in which a final consonant moves on has come: 11
# of the 15 words have one, and this stops after 8 words.
moved=
for step in $(seq 8); do
    in_time
    word=$(drill_word)
    keys=$(keys_of "$word")
    if ((step == 2)); then
        last=$(keys_of "${word: -1}")
        judged "Backspace inside the last syllable" "${keys%"$last"}${last:0:1}l ${last:1}" right
    elif moves "$keys"; then
        judged "whole word, a final consonant moving on" "$keys" right
        moved=yes
    else
        judged "whole word" "$keys" right
    fi
    ((step >= 2)) && [[ -n $moved ]] && break
done
[[ -n $moved ]] || fail "no word in which a final consonant moves on came up"

# A syllable committed late would land in the emptied box.
sleep 1.5
after=$(drill_answer)
[[ -z $after ]] || fail "the answer box holds '$after' 1.5 s after the last Enter"

kill -0 "$drill_pid" || fail "the drill ended during the game"
echo "1 passed, 0 failed"
