# shellcheck shell=bash
# Sourced by the scripts that run the drill on an X server of their own.

# shellcheck source=../support/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# xdotool types Hangul only under a UTF-8 locale, and a fresh system may have none set; C.UTF-8
# is always there.
export LC_ALL=C.UTF-8

# start_xserver DIR: starts Xvfb on the first free display number and exports DISPLAY for
# it; sets xvfb_pid. Its log and display number are kept in DIR. No TCP. The abstract socket
# stays on: picking a number with -displayfd takes no lock file and replaces any socket file
# already there, so only a taken abstract name makes a second server pass over a number in use
# (a desktop's, or a server of an earlier test that has not quite exited).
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

# A server on its way out removes its socket file by name, so the next test's server must not
# start before it is gone.
end_session() {
    stop_process "$drill_pid"
    if [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; then
        for _ in $(seq 50); do kill -0 "$xvfb_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}

# start_drill PROGRAM: starts the drill on the X server (its output in $work/drill.log), waits
# for its window and gives it the keyboard, as the missing window manager would; sets
# drill_pid and window.
start_drill() {
    "$1" >"$work/drill.log" 2>&1 &
    drill_pid=$!
    window=$(find_window 600 '^Form2$') || {
        # A root removed after the run keeps no artefacts: the drill's last words go with it.
        echo "no window captioned Form2 appeared" >&2
        tail -n 40 "$work/drill.log" | sed 's/^/drill: /' >&2
        return 1
    }
    xdotool windowfocus --sync "$window"
    sleep 0.5
}

# Checks on screenshots of the drill's window; they need `artefacts` (where shots go) and a
# started drill (`window`).

# locate_window: reads the window's place and size into origin_x, origin_y, WIDTH and HEIGHT.
locate_window() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    origin_x=$X
    origin_y=$Y
}

# shoot STEP: saves the window as it is now to $artefacts/STEP.png.
shoot() {
    import -window root -crop "${WIDTH}x${HEIGHT}+${origin_x}+${origin_y}" +repage "${artefacts:?}/$1.png"
}

# colours STEP X Y W H: the number of distinct colours in a rectangle of that shot; 1 means
# plain background.
colours() {
    convert "$artefacts/$1.png" -crop "$4x$5+$2+$3" +repage -format '%k' info:
}

# The answer box right of where the blinking text cursor stands in an empty box, the two
# pictures (the puppy's drawn width, and the rest of its box), the time bar and the score text.
answer_box() { colours "$1" 112 139 108 15; }
puppy() { colours "$1" 272 112 78 105; }
beside_puppy() { colours "$1" 350 112 43 105; }
portrait() { colours "$1" 272 120 105 105; }
time_bar() { colours "$1" 10 10 253 13; }
score_text() { convert "$artefacts/$1.png" -crop 60x13+336+16 +repage -format '%#' info:; }

# shows STEP CHECK...: shoots the window as STEP until every CHECK (a shell test reading that
# shot) holds, for up to 10 s, so a slow machine only makes the test slower; then fails (with
# the script's own `fail`) on the first check that does not hold.
shows() {
    local step=$1 check
    shift
    for _ in $(seq 40); do
        shoot "$step"
        for check in "$@"; do eval "$check" || continue 2; done
        return 0
    done
    for check in "$@"; do eval "$check" || fail "after step $step: $check does not hold"; done
}
