# shellcheck shell=bash
# Sourced by the input method tests: the AT-SPI bus through which they read the word shown, and
# typing a word in 2-beolsik with Enter pressed while its last syllable is still composed.

support_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../support/xserver.sh
source "$support_dir/xserver.sh"

# begin_ime_test: the scratch and artefact folders, private settings.
begin_ime_test() {
    mkdir -p "$artefacts"
    begin_session
    private_settings
}

# start_ibus_hangul: starts ibus on the session bus with ibus-hangul in 2-beolsik, in Hangul
# mode from the first key (it starts in Latin mode unless told otherwise).
start_ibus_hangul() {
    gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode 'hangul'
    gsettings set org.freedesktop.ibus.engine.hangul hangul-keyboard '2'
    ibus-daemon --daemonize --panel=disable --emoji-extension=disable >"$work/ibus.log" 2>&1 ||
        fail "ibus-daemon did not start: $(cat "$work/ibus.log")"
    for _ in $(seq 150); do
        ibus list-engine 2>/dev/null | grep -qw hangul && break
        sleep 0.2
    done
    ibus engine hangul 2>/dev/null || fail "ibus has no hangul engine"
    [[ $(ibus engine) == hangul ]] || fail "ibus engine is $(ibus engine), not hangul"
}

# fcitx5_hangul_settings: writes the settings fcitx5 reads from XDG_CONFIG_HOME: one group with
# Hangul in 2-beolsik, active from the first key.
fcitx5_hangul_settings() {
    mkdir -p "$XDG_CONFIG_HOME/fcitx5/conf"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=hangul

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=hangul
Layout=

[GroupOrder]
0=Default
PROFILE
    printf '[Behavior]\nActiveByDefault=True\n' >"$XDG_CONFIG_HOME/fcitx5/config"
    printf 'Keyboard=Dubeolsik\n' >"$XDG_CONFIG_HOME/fcitx5/conf/hangul.conf"
}

# fcitx5's input contexts, one a line: "program:NAME frontend:FRONTEND ... focus:0|1". A call
# to its name before it has taken it would have D-Bus start another one.
fcitx5_contexts() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null |
        grep -q 'boolean true' || return 0
    dbus-send --session --print-reply=literal --dest=org.fcitx.Fcitx5 /controller \
        org.fcitx.Fcitx.Controller1.DebugInfo 2>/dev/null | sed -n 's/^ *IC \[[0-9a-f]*\] //p'
}

# need_atspi: exits 77 (skipped) where the accessibility bus or python3-pyatspi is missing.
need_atspi() {
    need_file at-spi2-core /usr/libexec/at-spi-bus-launcher
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
}

# need_qt_plugin KIND KEY PACKAGE: exits 77 (skipped) where Qt finds no plugin of KIND
# (platforms, platforminputcontexts) that offers KEY; PACKAGE is the one that brings it. Qt is
# asked through the qtplugins helper that QTPLUGINS names.
need_qt_plugin() {
    local keys
    keys=$("${QTPLUGINS:-qtplugins}" "$1") || fail "qtplugins could not list Qt's $1 plugins"
    grep -qxF "$2" <<<"$keys" || skip "$3 is not installed (Qt has no $1 plugin \"$2\")"
}

# start_atspi: has the session bus start its accessibility bus, as a desktop does on demand,
# and the drill join it.
start_atspi() {
    local address=
    for _ in $(seq 100); do
        address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress 2>/dev/null) && [[ -n ${address// /} ]] && break
        sleep 0.1
    done
    [[ -n ${address// /} ]] || { echo "the accessibility bus did not start" >&2; return 1; }
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# private_settings: the input method's settings, caches and registry (and, through the keyfile
# back end, its GSettings) live in the scratch folder, so the user's own are never touched.
private_settings() {
    export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
    export GSETTINGS_BACKEND=keyfile
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
}

drill_word() { DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" word 2>/dev/null; }
drill_score() { DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" score 2>/dev/null; }

# type_composed WORD: types WORD key by key in 2-beolsik and presses Enter at once, while the
# input method still composes its last syllable.
type_composed() {
    local key
    for key in $(/usr/bin/python3 "$support_dir/drill-atspi.py" keys "$1"); do
        xdotool key "$key"
        sleep 0.1
    done
    xdotool key Return
}

# score_becomes TEXT: waits up to 10 s for the score text to read TEXT.
score_becomes() {
    local score=
    for _ in $(seq 50); do
        score=$(drill_score) && [[ $score == "$1" ]] && return 0
        sleep 0.2
    done
    echo "the score reads '$score', not '$1'" >&2
    return 1
}

# answers_right: types the word shown, Enter while its last syllable is composed, and checks
# that it was judged right: the first answer of a game makes the score 1.
answers_right() {
    local word
    word=$(drill_word) || return 1
    type_composed "$word"
    score_becomes 1 || { echo "typing '$word' was not judged right" >&2; return 1; }
}

# starts_game: presses Space on the start button until a game shows its first word; a slow
# start-up may not have given the window the keyboard yet.
starts_game() {
    for _ in $(seq 20); do
        xdotool key space
        sleep 0.5
        [[ $(drill_word) != Label1 ]] && return 0
    done
    echo "Space on the start button started no game" >&2
    return 1
}

# The tests that type through a compositor's input method. Such a test begins with
# begin_compositor_test, notes the processes it starts in `daemons` and the logs it leaves in
# $artefacts in `quoted_logs`, defines send_keys, which presses keys as from one keyboard,
# taking wtype's arguments (-d MS between keys, TEXT, -k KEYNAME, -s MS), and starts the drill
# with start_drill_wayland.

# begin_compositor_test: as begin_ime_test, with typed.txt started afresh, the daemons ended
# with the test, the drill before them, and `fail_quoting` as the way it fails.
begin_compositor_test() {
    begin_ime_test
    : >"$artefacts/typed.txt"
    daemons=()
    quoted_logs=()
    trap stop_daemons EXIT
    # shellcheck disable=SC2317,SC2329 # replaces common.sh's fail for what follows
    fail() { fail_quoting "$@"; }
}
stop_daemons() {
    local index
    stop_process "$drill_pid"
    drill_pid=
    for ((index = ${#daemons[@]} - 1; index >= 0; index--)); do
        kill "${daemons[index]}" 2>/dev/null || true
        wait "${daemons[index]}" 2>/dev/null || true
    done
    end_session
}

# fail_quoting MESSAGE: fails, saying also what the drill (but for its Wayland messages) and
# the quoted logs said last; a removed root keeps no artefacts.
fail_quoting() {
    local log
    echo "FAIL: $*" >&2
    [[ -s $artefacts/drill.log ]] &&
        grep -v '^\[' "$artefacts/drill.log" | tail -n 20 | sed 's/^/drill: /' >&2
    for log in "${quoted_logs[@]}"; do
        [[ -s $artefacts/$log.log ]] && tail -n 15 "$artefacts/$log.log" | sed "s/^/$log: /" >&2
    done
    exit 1
}

# start_drill_wayland PROGRAM: starts the drill as a desktop would, with no QT_IM_MODULE, on the
# accessibility bus, its Wayland messages in $artefacts/drill.log, and waits for its window.
start_drill_wayland() {
    start_atspi || fail "no accessibility bus"
    unset QT_IM_MODULE
    WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$1" >"$artefacts/drill.log" 2>&1 &
    drill_pid=$!
    drill_word >/dev/null || fail "the drill did not start"
}

drill_answer() { DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" answer 2>/dev/null; }

drill_seconds() { DRILL_PID=$drill_pid /usr/bin/python3 "$support_dir/drill-atspi.py" seconds 2>/dev/null; }

# new_game: presses the start button through its accessible action and waits for the game to
# start (its time bar back at the start). A key that an input method passes on unused, as
# fcitx5 under sway does Space and Enter on the button, may reach the drill from a keyboard of
# the input method's own, announced with the key already down, and Qt rightly takes no press
# from that.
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

# judged NAME KEYS EXPECTED: sends KEYS and then Enter in one call of the key sender, as from
# one keyboard (wtype makes a virtual keyboard for each call), and checks that the answer was
# judged as EXPECTED says (right or wrong): the score moves by one, and the answer box is empty
# afterwards.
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
    send_keys "${sent[@]}" -k Return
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

# qt_of PROGRAM: the version of the Qt that PROGRAM links.
qt_of() {
    sed -n 's/.*libQt6Core\.so\.\([0-9.]*\).*/\1/p' <(
        ldd "$1" | awk '/libQt6Core/ { print $3 }' | xargs readlink -f)
}

# through_compositor VERSION: whether the drill leaves typing to the compositor's text input
# with that Qt (6.7 on); with an older one it picks an input method's own module.
through_compositor() { [[ $(printf '%s\n' "$1" 6.7 | sort -V | head -n 1) == 6.7 ]]; }

# fcitx5_focused: the front end of the fcitx5 input context that has the focus, once one has:
# wayland_v2 (input-method-v2), wayland (input-method-v1) or dbus (its Qt module).
fcitx5_focused() {
    local focused=
    for _ in $(seq 50); do
        focused=$(fcitx5_contexts | grep 'focus:1' | sed -n 1p |
            sed -n 's/.*frontend:\([^ ]*\).*/\1/p')
        [[ -n $focused ]] && break
        sleep 0.2
    done
    echo "$focused"
}

# path_taken PROGRAM INPUT_CONTEXT...: sets qt (the version of Qt PROGRAM runs on), bound (the
# text-input managers the drill bound) and enabled (the text inputs it enabled:
# zwp_text_input_v3, ...; empty where none), from its Wayland messages, and records them with
# INPUT_CONTEXT, what the input method says of whose context has its focus.
path_taken() {
    qt=$(qt_of "$1")
    shift
    bound=$(grep -o 'wl_registry[@#][0-9]*\.bind([0-9]*, "zwp_text_input_manager_v[0-9]"' \
        "$artefacts/drill.log" | sed 's/.*"\(.*\)"/\1/' | sort -u | paste -sd, -) || true
    enabled=$(grep -o 'zwp_text_input_v[0-9][@#][0-9]*\.enable(' "$artefacts/drill.log" |
        sed 's/[@#].*//' | sort -u | paste -sd, -) || true
    echo "Qt $qt; text input bound: ${bound:-none}; text input enabled: ${enabled:-none};" \
        "$*" | tee -a "$artefacts/typed.txt"
}

# types_words: Enter on the empty box is judged wrong; then whole words, the second with
# Backspace inside its last syllable (a wrong vowel after its initial consonant, taken back),
# until one in which a final consonant moves on has come: 11 of the 15 words have one, and this
# stops after 8 words. The box must still be empty a while after the last Enter.
types_words() {
    local moved="" step word keys last after
    in_time
    judged "Enter on the empty box" "" wrong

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
}
