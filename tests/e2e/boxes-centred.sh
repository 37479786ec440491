#!/usr/bin/env bash
# Ends two games of the built drill on its own X server, one with a score above ten and one
# below, and measures where the two end-of-game boxes stand: their outer frame, title bar
# included, must be centred on the screen's available area within 2 pixels.
# Usage: boxes-centred.sh PROGRAM ARTEFACT_DIR [openbox]. With "openbox" the script starts that window
# manager on the server first; without, there is none and the boxes have no frame.
# Exits 77 (skipped) when a tool it needs is missing. Leaves message.png and question.png (the
# screen with each box open) in ARTEFACT_DIR.
set -euo pipefail

program=$1
artefacts=$2
manager=${3:-}

# Programs of other sessions on a shared machine that look for a display must not find this
# test's server, nor its windows theirs: where it may (as root), the script keeps the servers'
# socket folder private (not in a chroot, where / is no mount point to make private). Only
# that folder: the program, this script and its artefacts may all be under /tmp.
if [[ -z ${DRILL_PRIVATE_SOCKETS:-} && $(id -u) -eq 0 ]] &&
    unshare --mount --propagation private true 2>/dev/null; then
    [[ -d /tmp/.X11-unix ]] || mkdir -m 1777 /tmp/.X11-unix
    # shellcheck disable=SC2016 # expanded by the inner shell
    DRILL_PRIVATE_SOCKETS=1 exec unshare --mount --propagation private \
        bash -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$0" "$@"' "$0" "$@"
fi

source "$(dirname "$0")/../support/xserver.sh"

# The word to type is read through the accessibility bus, on a D-Bus session of our own, by the
# system's Python (python3-pyatspi), which a python3 earlier on the PATH may not see. sed, not
# head: under pipefail a head that stops reading fails the line.
python=$(command -v /usr/bin/python3 python3 | sed -n 1p)
need_tools xdotool xprop xwininfo import ${manager:+"$manager"}
"$python" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
on_private_bus "$0" "$@"

mkdir -p "$artefacts"
begin_session
manager_pid=

fail() {
    echo "FAIL: $*" >&2
    import -window root "$artefacts/failure.png" 2>/dev/null || true
    cp "$work/drill.log" "$artefacts/" 2>/dev/null || true
    exit 1
}

stop_all() {
    stop_process "$manager_pid"
    end_session
    rm -rf "$XDG_RUNTIME_DIR"
}
trap stop_all EXIT

export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_xserver "$work" || fail "no X server"

if [[ -n $manager ]]; then
    "$manager" --sm-disable >"$work/manager.log" 2>&1 &
    manager_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
        fail "$manager did not start: $(cat "$work/manager.log")"
fi

# Starts the accessibility bus before the drill, which looks for it once, at start-up.
"$python" -c 'import pyatspi; pyatspi.Registry.getDesktop(0)' 2>/dev/null
start_drill "$program" || fail "the drill did not start"

root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

# outer ID: the place and size of the window's outermost frame (the window itself where no
# window manager framed it), as "X Y W H".
outer() {
    local id=$1 parent
    while parent=$(xwininfo -children -id "$id" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p') &&
        [[ $parent != "$root" ]]; do
        id=$parent
    done
    xwininfo -id "$id" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print x, y, w, h}'
}

# The screen's available area, as "X Y W H".
available() {
    local area
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/.*= \([0-9]*\), \([0-9]*\), \([0-9]*\), \([0-9]*\).*/\1 \2 \3 \4/p')
    [[ -n $area ]] || area=$(xwininfo -root | awk '/^ *Width:/ {w=$NF} /^ *Height:/ {h=$NF} END {print 0, 0, w, h}')
    echo "$area"
}

# centred STEP CAPTION: waits for the box, lets it settle where it goes, checks its outer
# frame's centre against the available area's and saves the screen as STEP.png.
centred() {
    local box last='' now x y w h ax ay aw ah dx dy
    for _ in $(seq 300); do
        box=$(xdotool search --all --onlyvisible --pid "$drill_pid" --name "^$2\$" 2>/dev/null | head -1) &&
            [[ -n $box ]] && break
        sleep 0.1
    done
    [[ -n $box ]] || fail "no box captioned $2 appeared"
    # Where the box stands once it has stood still for half a second.
    for _ in $(seq 40); do
        now=$(outer "$box")
        [[ $now == "$last" ]] && break
        last=$now
        sleep 0.5
    done
    read -r x y w h <<<"$now"
    read -r ax ay aw ah <<<"$(available)"
    # Twice the distance between the centres, to stay in whole pixels.
    dx=$((2 * x + w - 2 * ax - aw))
    dy=$((2 * y + h - 2 * ay - ah))
    echo "$2: outer frame ${w}x$h at $x,$y; centre off by $((dx / 2)),$((dy / 2)) px"
    import -window root "$artefacts/$1.png"
    ((dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4)) ||
        fail "the box $2 is not centred: its outer frame ${w}x$h stands at $x,$y in ${aw}x$ah"
    if [[ -n $manager ]]; then
        xprop -id "$box" _NET_FRAME_EXTENTS | grep -q = || fail "$manager did not frame $2"
    fi
}

# Other programs may open windows on a shared machine's server: every key goes to the drill's
# window, given the keyboard just before.
keys() {
    xdotool windowfocus --sync "$window"
    xdotool key "$@"
}
play() { DRILL_WINDOW=$window "$python" "$(dirname "$0")/drill.py" "$@"; }

# A game with a score above ten ends with the message, captioned with the application title.
keys space
play started || fail "the start button did not start a game"
play score 11 || fail "the score did not reach 11"
centred message "$(basename "$program" | sed 's/\..*//; s/^\(.\)\(.*\)/\1\L\2/')"
xdotool key Return

# A game with no answer ends with the question.
keys shift+Tab space
play started || fail "the start button did not start a second game"
centred question Information
xdotool key Escape

kill -0 "$drill_pid" || fail "the drill ended: $(cat "$work/drill.log")"
echo "2 passed, 0 failed"
