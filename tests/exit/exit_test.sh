#!/usr/bin/env bash
# The real executable in its own virtual X server quits promptly with status 0 when its window
# is closed, on SIGINT and on SIGTERM: while the truck and the mass are moving and at rest.
#
# Usage: exit_test.sh PATH/TO/pulley PATH/TO/close_window
#
# "Promptly" is a generous bound (QUIT_WITHIN seconds, 5 by default) that only a hang misses;
# waits for the window poll against their own deadlines.
set -euo pipefail

script=exit_test
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PATH/TO/pulley PATH/TO/close_window"
app="$(realpath "$1")"
close_window="$(realpath "$2")"
quit_within=${QUIT_WITHIN:-5}
need Xvfb xdotool

xvfb_pid="" app_pid=""
trap stop_and_finish EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../lib/scene.sh"
scene_start_display
export SDL_VIDEODRIVER=x11

# run_case NAME MOVING REQUEST: starts the program, taps the truck when MOVING is 1, then asks
# it to quit with REQUEST (close, INT or TERM).
run_case() {
    local name=$1 moving=$2 request=$3
    script="exit_test: $name"
    # A script's background job starts with SIGINT ignored, and SDL leaves an ignored signal
    # alone; a program started from a terminal has it at its default.
    start_app "$work/app.log" env --default-signal=INT "$app"
    scene_find_window 30 --pid "$app_pid"
    if ((moving)); then
        # The truck's motion then lasts truck_seconds (8 s), far longer than this case.
        scene_click truck
        sleep 0.5
    fi
    case $request in
        close) quit_app "$quit_within" "the close request" "$close_window" "$wid" ;;
        *) quit_app "$quit_within" "SIG$request" kill -"$request" "$app_pid" ;;
    esac
    ((app_status == 0)) || fail "exit status $app_status"
    # A graphics driver may print notes of its own; a report of ours or a sanitizer's fails.
    ! grep -E 'pulley:|cannot load picture|runtime error|Sanitizer' "$work/app.log" >&2 ||
        fail "the program reported a problem"
    say "quit with status 0 after $quit_seconds s"
}

run_case "window closed while moving" 1 close
run_case "SIGINT while moving" 1 INT
run_case "SIGTERM while moving" 1 TERM
run_case "window closed at rest" 0 close
run_case "SIGINT at rest" 0 INT
run_case "SIGTERM at rest" 0 TERM
script=exit_test
say PASS
