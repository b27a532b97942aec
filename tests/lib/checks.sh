# Sourced first by the checks that run the real program (tests/e2e, tests/exit, tests/package,
# tests/windows): how they speak, what they need, and how they end. Set `check` (the check's
# name in messages) before sourcing; `work` is its scratch folder, made here.
#
# KEEP_WORK=1 keeps the scratch folder (screenshots, logs) of a passing run too.

step() { echo "$check: $* (${SECONDS} s)"; }

# fail MESSAGE: says what went wrong and ends the check.
fail() {
    echo "$check: FAIL: $*" >&2
    exit 1
}

# need TOOL...: fails naming the first tool that is not installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (the deps scripts install it)"
    done
}

# stop PID...: ends processes of ours, politely first and then for sure, so a hung one cannot
# hang the check's own exit.
stop() {
    local pid i
    for pid in "$@"; do
        [[ -n $pid ]] || continue
        kill -TERM "$pid" 2>/dev/null || continue
        for ((i = 0; i < 50; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    return 0
}

# finish STATUS [LOG]: the end of the check's EXIT trap. Removes the scratch folder, or keeps it
# (saying where, after the last of LOG, the program's output) when the check failed.
finish() {
    local status=$1 log=${2:-}
    if ((status != 0 || ${KEEP_WORK:-0})); then
        [[ -n $log && -s $log ]] && { echo "--- program output:"; tail -n 40 "$log"; } >&2
        echo "$check: screenshots and logs kept in $work" >&2
    else
        rm -rf "$work"
    fi
}

# The usual EXIT trap: stops the program, a window manager and the X server (whichever of
# app_pid, wm_pid and xvfb_pid are set) and finishes with the program's output in app.log.
stop_and_finish() {
    local status=$?
    set +e  # every step of the cleanup runs, whatever the one before it returned
    stop "${app_pid:-}" "${wm_pid:-}" "${xvfb_pid:-}"
    finish "$status" "$work/app.log"
    return "$status"
}

work="$(mktemp -d)"
# Interrupted, a check still cleans up: its EXIT trap runs only on exit.
trap 'exit 143' TERM INT HUP
