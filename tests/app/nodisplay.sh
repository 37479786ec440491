#!/usr/bin/env bash
# Starts the built drill where it has no display to use and checks what the user is told:
# one line on standard error that names the display tried and says what to do, and status 1,
# not Qt's abort. A platform the user sets is still used. Usage: nodisplay.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../support/xserver.sh"

program=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A display number that no server here answers on.
number=99
while [[ -e /tmp/.X11-unix/X$number ]]; do ((number++)); done

# run_without_display NAME VAR=VALUE...: runs the drill with no display but those variables set,
# its standard error in $work/NAME.err; sets status.
run_without_display() {
    local name=$1
    shift
    status=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE -u XDG_RUNTIME_DIR "$@" \
        timeout -s KILL 60 "$program" >/dev/null 2>"$work/$name.err" || status=$?
}

# A session's own runtime folder, as a login over ssh or on a console has one.
runtime=XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"

# name | environment | what the one line must name
cases=(
    "unset|$runtime|neither DISPLAY nor WAYLAND_DISPLAY"
    "unset-without-runtime-folder||neither DISPLAY nor WAYLAND_DISPLAY"
    "unreachable-x|$runtime DISPLAY=:$number|:$number (DISPLAY)"
    "unreachable-wayland|$runtime WAYLAND_DISPLAY=wayland-$number|wayland-$number (WAYLAND_DISPLAY)"
    "unreachable-both|$runtime DISPLAY=:$number WAYLAND_DISPLAY=wayland-$number|wayland-$number (WAYLAND_DISPLAY) nor :$number (DISPLAY)"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name environment names <<<"$case"
    # shellcheck disable=SC2086 # the environment is split into its variables
    run_without_display "$name" $environment
    lines=$(wc -l <"$work/$name.err")
    [[ $status -eq 1 ]] || fail "$name: status $status, not 1; it said: $(cat "$work/$name.err")"
    [[ $lines -eq 1 ]] || fail "$name: $lines lines on standard error, not one: $(cat "$work/$name.err")"
    grep -qF -- "$names" "$work/$name.err" || fail "$name: the line does not name $names: $(cat "$work/$name.err")"
    grep -qF 'desktop session' "$work/$name.err" ||
        fail "$name: the line does not say it needs a desktop session: $(cat "$work/$name.err")"
    if grep -qi 'reinstall' "$work/$name.err"; then
        fail "$name: the line advises a reinstall: $(cat "$work/$name.err")"
    fi
    echo "$name: $(cat "$work/$name.err")"
done

# A platform set by the user is used without any display: the drill runs until it is stopped.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$runtime" QT_QPA_PLATFORM=offscreen timeout 5 "$program" \
    >/dev/null 2>"$work/offscreen.err" || status=$?
[[ $status -eq 124 ]] ||
    fail "offscreen: ended with status $status before it was stopped: $(cat "$work/offscreen.err")"
echo "offscreen: ran until stopped"
