#!/usr/bin/env bash
# Takes the X server away from a running drill: the program ends with status 1.
# Usage: displaylost.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../support/xserver.sh"
need_tools Xvfb xdotool

program=$1
begin_session
start_xserver "$work" || fail "no X server"
start_drill "$program" || fail "the drill did not start"

kill "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
xvfb_pid=
status=0
for _ in $(seq 300); do kill -0 "$drill_pid" 2>/dev/null || break; sleep 0.1; done
wait "$drill_pid" || status=$?
drill_pid=
[[ $status -eq 1 ]] || fail "status $status after the display went, not 1: $(tail -5 "$work/drill.log")"
echo "display lost: status 1; it said: $(cat "$work/drill.log")"
