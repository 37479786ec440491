#!/usr/bin/env bash
# Types Korean into the built drill the way GNOME has it typed: the compositor is gnome-shell,
# headless on a virtual monitor, its input source ibus-hangul (2-beolsik) through the ibus
# daemon it starts itself; the keys come through mutter's remote desktop API, which passes them
# through gnome-shell's input method like a real keyboard's; the drill starts with no
# QT_IM_MODULE. A Qt of 6.7 or later binds gnome-shell's zwp_text_input_v3 and types through
# gnome-shell's own ibus input context; an older Qt binds none, and the drill picks Qt's ibus
# module and its own ibus context. The test says which way it went (from the drill's Wayland
# messages and ibus's focused context) and checks it is the way for the Qt in use; then the
# same typing checks as under sway (tests/support/imetest.sh, types_words).
# Usage: input-method-gnome.sh PROGRAM ARTEFACT_DIR. Exits 77 (skipped) when gnome-shell, ibus,
# ibus-hangul, python3-gi, Qt's Wayland plugin or its ibus module, the AT-SPI bus or
# python3-pyatspi is missing. Leaves gnome-shell.log, drill.log (with the drill's Wayland
# messages) and typed.txt (what was typed and judged) in ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2

source "$(dirname "$0")/../support/imetest.sh"
need_tools gnome-shell ibus-daemon ibus gsettings gdbus dbus-daemon
need_file ibus-hangul /usr/share/ibus/component/hangul.xml
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null ||
    skip "python3-gi is not installed"
need_qt_plugin platforms wayland qt6-wayland
need_qt_plugin platforminputcontexts ibus "Qt's ibus module"
need_atspi
on_private_bus "$0" "$@"
begin_compositor_test
quoted_logs=(gnome-shell)

# Its input source, read through the same private settings as the engine's.
gsettings set org.gnome.desktop.input-sources sources "[('ibus', 'hangul')]"
gsettings set org.freedesktop.ibus.engine.hangul initial-input-mode 'hangul'
gsettings set org.freedesktop.ibus.engine.hangul hangul-keyboard '2'

export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# gnome-shell asks logind on the system bus and ends during start-up where there is no system
# bus (a root, a container). A bus of the test's own answers that nobody serves logind there,
# which gnome-shell takes in its stride, and keeps it away from the machine's own services.
dbus-daemon --session --nofork --address="unix:path=$work/system-bus" >/dev/null 2>&1 &
daemons+=("$!")
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system-bus
for _ in $(seq 50); do [[ -S $work/system-bus ]] && break; sleep 0.1; done
[[ -S $work/system-bus ]] || fail "the test's system bus did not start"
# Software rendering: a machine with no GPU, or one the test must not share.
options=(--headless --wayland --virtual-monitor 1024x768)
gnome-shell --help 2>&1 | grep -q -- --no-x11 && options+=(--no-x11)
LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe gnome-shell "${options[@]}" \
    >"$artefacts/gnome-shell.log" 2>&1 &
shell_pid=$!
daemons+=("$shell_pid")
socket=
for _ in $(seq 300); do
    socket=$(compgen -G "$XDG_RUNTIME_DIR/wayland-[0-9]" | sed -n 1p) && break
    kill -0 "$shell_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -S $socket ]] || fail "gnome-shell did not start"
export WAYLAND_DISPLAY=${socket##*/} XDG_SESSION_TYPE=wayland
unset DISPLAY

# ibus, started by gnome-shell, with its input source's engine.
engine=
for _ in $(seq 150); do
    engine=$(ibus engine 2>/dev/null) && [[ $engine == hangul ]] && break
    sleep 0.2
done
[[ $engine == hangul ]] || fail "gnome-shell did not set ibus's engine to hangul (it is '$engine')"
ibus_address=$(ibus address)
ibus_call() {
    gdbus call --address "$ibus_address" --dest org.freedesktop.IBus \
        --object-path /org/freedesktop/IBus --method "org.freedesktop.IBus.$1" "${@:2}"
}
# context_number REPLY: N of the object path /org/freedesktop/IBus/InputContext_N in REPLY.
context_number() { sed -n 's/.*InputContext_\([0-9]*\).*/\1/p' <<<"$1"; }
# ibus numbers its input contexts in the order they are made: gnome-shell's was made before
# this one, the drill's own will come after it.
probe=$(context_number "$(ibus_call CreateInputContext probe)")
[[ -n $probe ]] || fail "ibus made no input context"

# The keyboard: one remote desktop session for the whole test, made before the drill starts.
/usr/bin/python3 "$support_dir/mutter-keys.py" serve "$work/keys" 2>"$artefacts/keys.log" &
daemons+=("$!")
for _ in $(seq 100); do [[ -S $work/keys ]] && break; sleep 0.1; done
[[ -S $work/keys ]] || fail "no remote desktop session: $(tail -n 3 "$artefacts/keys.log")"
send_keys() { /usr/bin/python3 "$support_dir/mutter-keys.py" send "$work/keys" "$@"; }

# gnome-shell starts in its overview, which would take the keys.
gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
    --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' \
    >/dev/null || fail "gnome-shell's overview could not be closed"

start_drill_wayland "$program"

new_game

# Which way typing goes: the text-input-v3 object the drill enabled, and whose ibus input
# context has the focus: gnome-shell's (made before the probe) or the drill's own.
focused=
for _ in $(seq 50); do
    focused=$(context_number "$(ibus_call CurrentInputContext 2>/dev/null)")
    [[ -n $focused ]] && break
    sleep 0.2
done
if [[ -z $focused ]]; then
    owner=none
elif ((focused < probe)); then
    owner=gnome-shell
else
    owner=drill
fi
path_taken "$program" "ibus's focused input context: ${owner} (InputContext_${focused:-none};" \
    "gnome-shell's are below $probe)"
if through_compositor "$qt"; then
    [[ $enabled == zwp_text_input_v3 && $owner == gnome-shell ]] ||
        fail "Qt $qt did not type through gnome-shell's text-input-v3 and its ibus input context"
else
    [[ -z $enabled && $owner == drill ]] ||
        fail "Qt $qt did not type through Qt's ibus module, the drill's choice where Qt" \
            "cannot use gnome-shell's text input"
fi

types_words
echo "1 passed, 0 failed"
