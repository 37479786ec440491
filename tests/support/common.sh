# shellcheck shell=bash
# Sourced by every test script: the one way a test skips, the one way it fails, and the private
# D-Bus session a test runs on.

# skip REASON: ends the test as skipped (status 77), saying why.
skip() {
    echo "SKIP: $*" >&2
    exit 77
}

# fail MESSAGE: ends the test with MESSAGE; a script may define its own to say more.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# need_tools TOOL...: skips where one of them is missing.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || skip "$tool is not installed"
    done
}

# need_file PACKAGE PATTERN: skips, naming PACKAGE, where no file matches PATTERN.
need_file() {
    compgen -G "$2" >/dev/null || skip "$1 is not installed"
}

# stop_process PID: ends the process PID, where one is given and it still runs.
stop_process() {
    [[ -z ${1:-} ]] || kill "$1" 2>/dev/null || true
}

# on_private_bus SCRIPT ARGS...: runs the test script again on a D-Bus session of its own, with
# a runtime folder of its own (where the accessibility bus keeps its socket), so that neither
# the user's input method, their settings nor another session's buses are touched; returns at
# once in that run.
on_private_bus() {
    [[ -n ${DRILL_PRIVATE_BUS:-} ]] && return 0
    need_tools dbus-run-session
    local runtime status=0
    runtime=$(mktemp -d)
    DRILL_PRIVATE_BUS=1 XDG_RUNTIME_DIR=$runtime dbus-run-session -- "$@" || status=$?
    rm -rf "$runtime"
    exit "$status"
}
