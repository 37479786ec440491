#!/usr/bin/env bash
# Types a whole word into the built drill on Wayland through ibus-hangul (2-beolsik), with
# Enter pressed while the last syllable is still composed, and checks that it is judged right.
# QT_IM_MODULE is left unset: what the program picks for itself is what is tested. The
# compositor is weston on the test's own X server (its headless back end has no keyboard, so
# real key events could not reach it); keys go to weston's window with xdotool, and weston
# passes them on to the drill. The word and the score are read through the accessibility tree.
# Usage: input-method-wayland.sh PROGRAM ARTEFACT_DIR, with QTPLUGINS naming the qtplugins helper.
# Exits 77 (skipped) when weston, Qt's Wayland plugin, ibus, ibus-hangul, the AT-SPI bus or
# python3-pyatspi is missing. Leaves weston.log and drill.log in ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/imetest.sh"
need_tools weston ibus-daemon ibus gsettings xdotool
need_file ibus-hangul /usr/share/ibus/component/hangul.xml
need_qt_plugin platforms wayland qt6-wayland
need_atspi
on_private_bus "$0" "$@"
begin_ime_test

export XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

start_xserver "$work" || fail "no X server"

weston_pid=
stop_all() {
    ibus exit >/dev/null 2>&1 || true
    stop_process "$weston_pid"
    end_session
}
trap stop_all EXIT

# Weston 10 names its modules by file, later releases by name.
if weston --help 2>&1 | grep -q 'x11-backend\.so'; then
    backend=x11-backend.so shell=kiosk-shell.so
else
    backend=x11 shell=kiosk
fi
# Weston's kiosk shell shows the drill full-screen with the keyboard focus, and offers no
# text-input protocol: ibus is reached only through the module the program picks.
config=$work/weston.ini
printf '[core]\nidle-time=0\n' >"$config"
weston --backend="$backend" --shell="$shell" --socket=drill-wayland --config="$config" \
    --width=640 --height=480 >"$artefacts/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 150); do [[ -S $XDG_RUNTIME_DIR/drill-wayland ]] && break; sleep 0.1; done
[[ -S $XDG_RUNTIME_DIR/drill-wayland ]] || fail "weston did not start: $(cat "$artefacts/weston.log")"
export WAYLAND_DISPLAY=drill-wayland XDG_SESSION_TYPE=wayland
compositor=
for _ in $(seq 100); do
    compositor=$(sed -n 's/.*x11 output .* window id \([0-9]*\).*/\1/p' "$artefacts/weston.log")
    [[ -n $compositor ]] && break
    sleep 0.1
done
[[ -n $compositor ]] || fail "weston's window did not appear"
# Weston's window takes the X keyboard before any client is there: when the focus moved to it
# from the pointer after the drill had appeared, weston at times dropped the drill's keyboard
# focus for good (1 start in 6), and no key reached it.
xdotool windowfocus --sync "$compositor"

start_ibus_hangul

start_atspi || fail "no accessibility bus"
unset QT_IM_MODULE
QT_QPA_PLATFORM=wayland "$program" >"$artefacts/drill.log" 2>&1 &
drill_pid=$!
drill_word >/dev/null || fail "the drill did not start: $(cat "$artefacts/drill.log")"
sleep 1

starts_game || fail "the game did not start"
answers_right || fail "a whole word typed through ibus-hangul on Wayland was not judged right"

kill -0 "$drill_pid" || fail "the drill ended during the game: $(cat "$artefacts/drill.log")"
echo "1 passed, 0 failed"
