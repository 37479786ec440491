#!/usr/bin/env bash
# Plays the built drill by ear: Orca runs on a private D-Bus session with its own AT-SPI bus, its
# speech recorded in its debug log (no sound), and real key events play a short game. Checks
# from what Orca said that it spoke the first word after the start, and the result, the score
# and the new word after a right and after a wrong answer, and that it read the end-of-game box.
# Usage: screen-reader.sh PROGRAM ARTEFACT_DIR. Exits 77 (skipped) when Orca is missing.
# Leaves speech.txt (every line Orca spoke) and orca.log (its debug log) in ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/xserver.sh"

need_tools orca xdotool
need_file at-spi2-core /usr/libexec/at-spi-bus-launcher
on_private_bus "$0" "$@"

mkdir -p "$artefacts"
rm -f "$artefacts/speech.txt" "$artefacts/orca.log"
begin_session

fail() {
    echo "FAIL: $*" >&2
    [[ -s $artefacts/orca.log ]] && grep -o "SPEECH OUTPUT: .*" "$artefacts/orca.log" >&2
    exit 1
}

# Orca keeps its settings, and the bus launcher its address, under these folders.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export XDG_RUNTIME_DIR=$work/runtime GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

start_xserver "$work" || fail "no X server"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
bus_pid=$!
orca_pid=
stop_all() {
    stop_process "$orca_pid"
    kill "$bus_pid" 2>/dev/null || true
    end_session
}
trap stop_all EXIT
if command -v gsettings >/dev/null; then
    gsettings set org.gnome.desktop.interface toolkit-accessibility true 2>/dev/null || true
fi

# No speech server and no sound: Orca then only logs what it would say.
export SPEECHD_CMD=/bin/false
# Its settings go to XDG_DATA_HOME: Orca 51 has no option for the folder (Orca 43's -u).
"$(dirname "$0")/../support/orca-logged.py" "$artefacts/orca.log" >"$work/orca.out" 2>&1 &
orca_pid=$!

# spoken: every line Orca has spoken so far, one a line.
spoken() {
    sed -n "s/.*SPEECH OUTPUT: '\(.*\)' \?{.*/\1/p" "$artefacts/orca.log" 2>/dev/null || true
}

# hears TENTHS PATTERN: waits up to TENTHS tenths of a second for Orca to speak a line that
# matches the extended regular expression PATTERN, and prints the first such line.
hears() {
    local line
    for _ in $(seq "$1"); do
        line=$(spoken | grep -E -m1 -- "$2") && { echo "$line"; return 0; }
        kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended: $(cat "$work/orca.out")"
        sleep 0.1
    done
    return 1
}

hears 600 '^Screen reader on' >/dev/null || fail "Orca did not start"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_drill "$program" || fail "the drill did not start"
hears 300 '시작 (push )?button' >/dev/null || fail "Orca did not read the start button"

words='(군대|병장|상병|일병|이병|행정병|보급병|중대장|행정보급관|취사장|대대장|연대장|사단장|소장|참모장)'

# Whatever Orca speaks of the notification is the word shown: typed back, it is judged right.
xdotool key space
line=$(hears 100 "^(notification )?$words\.?\$") || fail "Orca did not speak the first word"
first=$(grep -E -o "$words" <<<"$line")
xdotool type --delay 60 "$first"
xdotool key Return
line=$(hears 100 "맞았습니다, 점수 1\. $words") ||
    fail "Orca did not say the right answer, the score 1 and the new word"
second=$(grep -E -o "점수 1\. $words" <<<"$line" | grep -E -o "$words\$")

xdotool type --delay 60 '틀림'
xdotool key Return
hears 100 "틀렸습니다, 점수 0\. $words" >/dev/null ||
    fail "Orca did not say the wrong answer, the score 0 and the new word (after $second)"

# The game's end: the retry question is read with its title and text; No ends it.
hears 400 '집이나 갈래\?! 재도전\?' >/dev/null || fail "Orca did not read the retry question"
sleep 1
xdotool key Escape
sleep 1

spoken >"$artefacts/speech.txt"
kill -0 "$drill_pid" || fail "the drill ended during the game: $(cat "$work/drill.log")"
echo "1 passed, 0 failed"
