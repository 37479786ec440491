#!/usr/bin/env bash
# Types Korean into the built drill through KWin's own text input, as on a Plasma desktop: KWin
# runs headless (--virtual) and starts fcitx5-hangul (2-beolsik) as its input method over
# input-method-v1; the keys come from kwinkeys through KWin's fake input protocol, so they pass
# KWin's input filters and its input method as a keyboard's do; the drill starts with no
# QT_IM_MODULE. A Qt of 6.7 or later types through a text input KWin offers (it offers
# text-input v1, v2 and v3, and Qt 6.8 takes v2); an older Qt is sent by the drill to fcitx5's
# own module on D-Bus. The test says which way it went (from the drill's Wayland messages and
# fcitx5's list of input contexts) and checks it is the way for the Qt in use, then plays the
# words as the sway test does (types_words).
# Usage: input-method-kwin.sh PROGRAM ARTEFACT_DIR. Exits 77 (skipped) when KWin, kwinkeys (it
# needs wayland-scanner and KWin's fake-input.xml to build), fcitx5, fcitx5-hangul, fcitx5's Qt 6
# module, Qt's Wayland plugin, the AT-SPI bus or python3-pyatspi is missing. Leaves kwin.log,
# fcitx5.log, drill.log (with the drill's Wayland messages) and typed.txt (what was typed and
# judged) in ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/imetest.sh"
need_tools kwin_wayland fcitx5
[[ -n ${KWINKEYS:-} && -x ${KWINKEYS:-} ]] ||
    skip "kwinkeys was not built: libwayland-bin (wayland-scanner) or" \
        "plasma-wayland-protocols (fake-input.xml) is not installed"
need_file fcitx5-hangul /usr/share/fcitx5/addon/hangul.conf
need_file fcitx5 /usr/share/fcitx5/addon/waylandim.conf
need_qt_plugin platforms wayland qt6-wayland
need_qt_plugin platforminputcontexts fcitx5 fcitx5-frontend-qt6
need_atspi
on_private_bus "$0" "$@"
begin_compositor_test
quoted_logs=(kwin fcitx5)
: >"$artefacts/fcitx5.log"

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
fcitx5_hangul_settings
# The input method KWin starts, with its own log: its D-Bus front end serves Qt's fcitx5
# module, its Wayland input method serves KWin.
cat >"$work/input-method" <<SCRIPT
#!/bin/sh
exec fcitx5 --disable=all --enable=dbus,dbusfrontend,keyboard,hangul,wayland,waylandim \
    >>'$artefacts/fcitx5.log' 2>&1
SCRIPT
chmod +x "$work/input-method"
# KWin 5.27 comes with a file capability (cap_sys_resource) that a container may keep from its
# processes, and then it cannot be started at all: a copy has none, and needs none to run.
kwin=kwin_wayland
if ! kwin_wayland --version >/dev/null 2>&1; then
    cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
    kwin=$work/kwin_wayland
    "$kwin" --version >/dev/null 2>&1 || fail "kwin_wayland does not start: $(kwin_wayland --version 2>&1)"
fi
# KWin 6 offers its fake input only to the clients it trusts; kwinkeys is none of them.
env KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$kwin" --virtual --no-lockscreen \
    --no-global-shortcuts --socket drill-kwin --inputmethod "$work/input-method" \
    >"$artefacts/kwin.log" 2>&1 &
# KWin ends the input method it started.
daemons+=("$!")
for _ in $(seq 100); do
    [[ -S $XDG_RUNTIME_DIR/drill-kwin ]] && break
    sleep 0.1
done
[[ -S $XDG_RUNTIME_DIR/drill-kwin ]] || fail "KWin did not start: $(tail -n 5 "$artefacts/kwin.log")"
export WAYLAND_DISPLAY=drill-kwin XDG_SESSION_TYPE=wayland
unset DISPLAY

# fcitx5 on the bus with its Hangul engine loaded, so that the drill finds it there.
for _ in $(seq 150); do
    grep -q 'Loaded addon hangul' "$artefacts/fcitx5.log" && break
    sleep 0.2
done
grep -q 'Loaded addon hangul' "$artefacts/fcitx5.log" ||
    fail "KWin did not start fcitx5 with its Hangul engine: $(tail -n 5 "$artefacts/fcitx5.log")"

start_drill_wayland "$program"

# Keys as from one keyboard, for judged: each kwinkeys call is a fake input device of its own.
send_keys() { "$KWINKEYS" "$@"; }

new_game

# Which way typing goes: the text input the drill enabled, and the input context that has
# fcitx5's focus: "wayland" is its input-method-v1 front end, "dbus" its Qt module's.
focused=$(fcitx5_focused)
path_taken "$program" "fcitx5's focused input context: ${focused:-none}"
if through_compositor "$qt"; then
    [[ -n $enabled && $enabled != *,* && $focused == wayland ]] ||
        fail "Qt $qt did not type through one of KWin's text inputs and fcitx5's input method"
else
    [[ -z $enabled && $focused == dbus ]] ||
        fail "Qt $qt did not type through fcitx5's own module, the drill's choice where Qt is older than 6.7"
fi

types_words
echo "1 passed, 0 failed"
