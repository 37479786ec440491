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
