#!/usr/bin/env bash
# The real executable in its own virtual X server quits promptly with status 0 when its window
# is closed, on SIGINT and on SIGTERM: while the truck and the mass are moving and at rest.
#
# Usage: exit_test.sh PATH/TO/pulley PATH/TO/close_window
#
# "Promptly" is a generous bound (QUIT_WITHIN seconds, 5 by default) that only a hang misses;
# waits for the window poll against their own deadlines.
set -euo pipefail

check=exit_test
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PATH/TO/pulley PATH/TO/close_window"
app="$(realpath "$1")"
close_window="$(realpath "$2")"
quit_within=${QUIT_WITHIN:-5}
need Xvfb xdotool

xvfb_pid=""
app_pid=""
cleanup() {
    local status=$?
    set +e  # every step of the cleanup runs, whatever the one before it returned
    [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    stop "$xvfb_pid"
    finish "$status" "$work/app.log"
    return "$status"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../lib/xvfb.sh"
start_private_xvfb "$work"
export SDL_VIDEODRIVER=x11

# run_case NAME MOVING REQUEST: starts the program, taps the truck when MOVING is 1, then asks
# it to quit with REQUEST (close, INT or TERM).
run_case() {
    local name=$1 moving=$2 request=$3 wid="" status=0
    # A script's background job starts with SIGINT ignored, and SDL leaves an ignored signal
    # alone; a program started from a terminal has it at its default.
    env --default-signal=INT "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    local deadline=$((SECONDS + 30))
    until [[ -n $wid ]]; do
        kill -0 "$app_pid" 2>/dev/null || fail "$name: the program exited before showing a window"
        ((SECONDS < deadline)) || fail "$name: no visible window within 30 s"
        sleep 0.1
        wid="$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)"
    done
    if ((moving)); then
        eval "$(xdotool getwindowgeometry --shell "$wid")" # sets X, Y, WIDTH, HEIGHT
        # The truck's middle at rest; its motion then lasts 8 s, far longer than this case.
        xdotool mousemove --sync $((X + WIDTH * 425 / 1000)) $((Y + HEIGHT * 22 / 100)) click 1
        sleep 0.5
    fi
    local asked=$EPOCHREALTIME
    case $request in
        close) "$close_window" "$wid" || fail "$name: could not send the close request" ;;
        *) kill -"$request" "$app_pid" ;;
    esac
    while kill -0 "$app_pid" 2>/dev/null; do
        awk -v a="$asked" -v b="$EPOCHREALTIME" -v limit="$quit_within" 'BEGIN { exit !(b - a > limit) }' &&
            fail "$name: still running ${quit_within} s after the request"
        sleep 0.05
    done
    wait "$app_pid" || status=$?
    app_pid=""
    ((status == 0)) || fail "$name: exit status $status"
    # A graphics driver may print notes of its own; a report of ours or a sanitizer's fails.
    ! grep -E 'pulley:|cannot load picture|runtime error|Sanitizer' "$work/app.log" >&2 ||
        fail "$name: the program reported a problem"
    echo "exit_test: $name: quit with status 0 after $(awk -v a="$asked" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') s"
}

run_case "window closed while moving" 1 close
run_case "SIGINT while moving" 1 INT
run_case "SIGTERM while moving" 1 TERM
run_case "window closed at rest" 0 close
run_case "SIGINT at rest" 0 INT
run_case "SIGTERM at rest" 0 TERM
echo "exit_test: PASS"
