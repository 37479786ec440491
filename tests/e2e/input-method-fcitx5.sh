#!/usr/bin/env bash
# Types a whole word into the built drill through fcitx5-hangul (2-beolsik) on its own X server
# and D-Bus session, with Enter pressed while the last syllable is still composed, and checks
# that it is judged right. The word and the score are read through the accessibility tree.
# Usage: input-method-fcitx5.sh PROGRAM ARTEFACT_DIR. Exits 77 (skipped) when fcitx5, fcitx5-hangul or
# fcitx5's Qt 6 module (or the AT-SPI bus, python3-pyatspi) is missing. Leaves fcitx5.log in
# ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/imetest.sh"
need_tools fcitx5 xdotool
need_file fcitx5-hangul /usr/share/fcitx5/addon/hangul.conf
need_qt_plugin platforminputcontexts fcitx5 fcitx5-frontend-qt6
need_atspi
on_private_bus "$0" "$@"
begin_ime_test

fcitx5_hangul_settings

start_xserver "$work" || fail "no X server"

fcitx5_pid=
stop_all() {
    if [[ -n $fcitx5_pid ]]; then
        kill "$fcitx5_pid" 2>/dev/null || true
        wait "$fcitx5_pid" 2>/dev/null || true
    fi
    end_session
}
trap stop_all EXIT

fcitx5 --disable=all --enable=dbus,dbusfrontend,keyboard,hangul >"$artefacts/fcitx5.log" 2>&1 &
fcitx5_pid=$!
for _ in $(seq 150); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null |
        grep -q 'boolean true' && break
    sleep 0.2
done
kill -0 "$fcitx5_pid" || fail "fcitx5 did not start: $(cat "$artefacts/fcitx5.log")"

# On X11 the desktop session names the input method module.
export QT_IM_MODULE=fcitx5
start_atspi
start_drill "$program" || fail "the drill did not start"

starts_game || fail "the game did not start"
answers_right || {
    import -window root "$artefacts/wrong.png"
    fail "a whole word typed through fcitx5-hangul was not judged right (see wrong.png)"
}

kill -0 "$drill_pid" || fail "the drill ended during the game: $(cat "$work/drill.log")"
echo "1 passed, 0 failed"
