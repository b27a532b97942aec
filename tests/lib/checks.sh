# Sourced first by the checks that run the real program (tests/e2e, tests/exit, tests/package,
# tests/windows): how they speak, what they need, how they start and stop the program, and how
# they end. Set `script` (the check's name in messages) before sourcing; `work` is its scratch
# folder, made here.
#
# KEEP_WORK=1 keeps the scratch folder (screenshots, logs) of a passing run too.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/steps.sh"

step() { say "$* (${SECONDS} s)"; }

# need TOOL...: fails naming the first tool that is not installed.
need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || fail "$tool is not installed (the deps scripts install it)"
    done
}

# start_app LOG COMMAND...: starts the program (COMMAND) in the background from a folder of its
# own, so that it must find its pictures beside itself and not in the working directory; its
# output goes to LOG. Sets app_pid.
start_app() {
    local log=$1
    shift
    mkdir -p "$work/elsewhere"
    (cd "$work/elsewhere" && exec "$@") >"$log" 2>&1 &
    app_pid=$! app_child=$!
}

# quit_app SECONDS WHAT COMMAND...: asks the program (app_pid) to quit by running COMMAND
# (WHAT names that request in messages) and fails unless it ends within SECONDS (fractions
# allowed). Sets quit_seconds to how long it took and app_status to its exit status, which
# only a program of start_app's can give: one that something else started (a shortcut)
# counts as 0. Clears app_pid.
quit_app() {
    local limit=$1 what=$2 asked limit_us
    shift 2
    limit_us=$(awk -v s="$limit" 'BEGIN { printf "%d", s * 1000000 }')
    asked=${EPOCHREALTIME/[.,]/}
    "$@" >"$work/quit.log" 2>&1 || fail "could not send $what: $(tail -n 1 "$work/quit.log")"
    while kill -0 "$app_pid" 2>/dev/null; do
        ((${EPOCHREALTIME/[.,]/} - asked <= limit_us)) || fail "the program is still running $limit s after $what"
        sleep 0.05
    done
    quit_seconds=$(awk -v us=$((${EPOCHREALTIME/[.,]/} - asked)) 'BEGIN { printf "%.2f", us / 1000000 }')
    app_status=0
    if [[ $app_pid == "${app_child:-}" ]]; then
        wait "$app_pid" || app_status=$?
    fi
    app_pid=""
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
        # fail says why and exits 1; another status is set -e at a command, or a signal.
        ((status > 1)) && say "FAIL: ended with status $status without saying why" >&2
        [[ -n $log && -s $log ]] && { echo "--- program output:"; tail -n 40 "$log"; } >&2
        say "screenshots and logs kept in $work" >&2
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
