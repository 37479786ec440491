#!/usr/bin/env bash
# Asks the built drill's window to close while the question box that ends a game is open, on
# an X server of its own. The program may wait for the box or end at once; either way it must
# not crash, and once the box is gone the window must still close with status 0.
# Usage: close-with-box-open.sh PROGRAM
# XCLOSE names the helper that asks a window to close.
set -euo pipefail
source "$(dirname "$0")/../support/xserver.sh"

program=$1
xclose=${XCLOSE:-xclose}
begin_session

fail() {
    echo "FAIL: $*" >&2
    [[ -s $work/drill.log ]] && sed 's/^/drill: /' "$work/drill.log" >&2
    exit 1
}

# Waits up to $1 tenths of a second for the drill to end; sets status when it did.
status=
await_exit() {
    for _ in $(seq "$1"); do
        kill -0 "$drill_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$drill_pid" 2>/dev/null && return 0
    status=0
    wait "$drill_pid" || status=$?
    drill_pid=
}

start_xserver "$work" || fail "no X server"

start_drill "$program" || fail "the drill did not start"
# The start button has the keyboard at start-up; a slow start (a sanitizer build) may not have
# it yet when the first Space comes, so Space again until the time bar moves.
artefacts=$work
locate_window
started=
for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window"
    xdotool key space
    for _ in $(seq 30); do
        shoot started
        [[ $(time_bar started) -gt 1 ]] && { started=1; break 2; }
        sleep 0.1
    done
done
[[ -n $started ]] || fail "Space on the start button started no game"
# The game lasts twenty one-second ticks.
box=$(find_window 600 '^Information$') || fail "the question box did not open after the game"

"$xclose" "$window"
await_exit 30
if [[ -n $status ]]; then
    [[ $status -eq 0 ]] || fail "closing with the box open ended the drill with status $status"
    echo "ended at once, status 0"
    exit 0
fi

# It waits for the box: the box still answers, and Escape there means No.
xdotool search --onlyvisible --name '^Information$' >/dev/null ||
    fail "the question box vanished but the drill runs on"
xdotool windowfocus --sync "$box"
sleep 0.3
xdotool key Escape
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Information$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Information$' >/dev/null 2>&1 &&
    fail "Escape did not dismiss the question box"
await_exit 30
if [[ -z $status ]]; then
    xdotool search --onlyvisible --name '^Form2$' >/dev/null ||
        fail "the drill runs on without its window"
    "$xclose" "$window"
    await_exit 100
    [[ -n $status ]] || fail "the window did not close once the box was gone"
fi
[[ $status -eq 0 ]] || fail "the drill ended with status $status"
echo "waited for the box, then ended with status 0"
