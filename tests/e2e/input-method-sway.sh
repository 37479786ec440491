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
begin_compositor_test
quoted_logs=(sway fcitx5)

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
daemons+=("$!")
socket=
for _ in $(seq 100); do
    socket=$(compgen -G "$sway_runtime/wayland-[0-9]" | sed -n 1p) && break
    sleep 0.1
done
[[ -S $socket ]] || fail "sway did not start: $(tail -n 5 "$artefacts/sway.log")"
export WAYLAND_DISPLAY=$socket XDG_SESSION_TYPE=wayland
unset DISPLAY

fcitx5_hangul_settings

# Its D-Bus front end serves Qt's fcitx5 module; its Wayland input method serves sway.
fcitx5 --disable=all --enable=dbus,dbusfrontend,keyboard,hangul,wayland,waylandim \
    >"$artefacts/fcitx5.log" 2>&1 &
daemons+=("$!")
for _ in $(seq 150); do
    fcitx5_contexts | grep -q 'frontend:wayland_v2' && break
    sleep 0.2
done
fcitx5_contexts | grep -q 'frontend:wayland_v2' ||
    fail "fcitx5 did not become sway's input method: $(tail -n 5 "$artefacts/fcitx5.log")"

start_drill_wayland "$program"

# Each wtype call makes a virtual keyboard of its own.
send_keys() { wtype "$@"; }

new_game

# Which way typing goes: the text-input-v3 object the drill enabled, and the input context that
# has fcitx5's focus.
focused=$(fcitx5_focused)
path_taken "$program" "fcitx5's focused input context: ${focused:-none}"
if through_compositor "$qt"; then
    [[ $enabled == zwp_text_input_v3 && $focused == wayland_v2 ]] ||
        fail "Qt $qt did not type through sway's text-input-v3 and fcitx5's input method"
else
    [[ -z $enabled && $focused == dbus ]] ||
        fail "Qt $qt did not type through fcitx5's own module, the drill's choice where Qt cannot use sway's text input"
fi

types_words
echo "1 passed, 0 failed"
