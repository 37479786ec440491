# Sourced by the scripts that run the drill on an X server of their own.

# start_xserver DIR: starts Xvfb on the first free display number and exports DISPLAY for
# it; sets xvfb_pid. Its log and display number are kept in DIR.
start_xserver() {
    exec 3>"$1/display"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$1/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do [[ -s $1/display ]] && break; sleep 0.1; done
    if [[ ! -s $1/display ]]; then
        echo "Xvfb did not start: $(cat "$1/xvfb.log")" >&2
        return 1
    fi
    DISPLAY=":$(head -1 "$1/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    export QT_QPA_PLATFORM=xcb
}

# find_window TENTHS NAME: waits up to TENTHS tenths of a second for a visible window whose
# caption matches NAME, and prints its id.
find_window() {
    local id
    for _ in $(seq "$1"); do
        id=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -1) || true
        [[ -n $id ]] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}

# begin_session: makes the scratch folder `work` and arranges that the drill (drill_pid) and
# the X server (xvfb_pid) are stopped and the folder removed when the script exits.
begin_session() {
    work=$(mktemp -d)
    xvfb_pid=
    drill_pid=
    trap end_session EXIT
}

end_session() {
    [[ -n $drill_pid ]] && kill "$drill_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}

# start_drill PROGRAM: starts the drill on the X server (its output in $work/drill.log), waits
# for its window and gives it the keyboard, as the missing window manager would; sets
# drill_pid and window.
start_drill() {
    "$1" >"$work/drill.log" 2>&1 &
    drill_pid=$!
    window=$(find_window 150 '^Form2$') || {
        echo "no window captioned Form2 appeared" >&2
        return 1
    }
    xdotool windowfocus --sync "$window"
    sleep 0.5
}
