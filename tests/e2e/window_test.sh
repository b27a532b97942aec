#!/usr/bin/env bash
# The real executable in its own virtual X server: the window opens at 1280 x 720, the page
# and its three pictures are drawn where tests/lib/scene.txt puts them, a click on the truck
# sends the truck gliding right and the mass up, and SIGTERM closes the program with status 0.
#
# Usage: window_test.sh PATH/TO/pulley
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
#
# Every wait polls the screen against a generous deadline, so a slow machine (or a sanitizer
# build) only makes the test slower, never wrong.
set -euo pipefail

script=e2e_window
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley"
app="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
need Xvfb xdotool import convert

xvfb_pid="" app_pid=""
trap stop_and_finish EXIT

source "$here/../lib/scene.sh"
scene_start_display
source "$here/sanitizer.sh"

# --- the program, started elsewhere so it must find its pictures next to itself
e2e_start "$app"
step "window at +$wx+$wy, ${w}x${h}, on $DISPLAY"

# --- the page colour and each picture where the layout puts them, the truck and the mass at
# rest to within 1 % of the window
scene_wait_drawn 15
scene_wait_at_rest 5
truck_rest=$(scene_truck_left) mass_rest=$(scene_mass_top)
step "page colour and pictures in place; the truck's left end at x=$truck_rest, the mass's top at y=$mass_rest"

# --- a click on the truck sends the truck right and the mass up, gliding: the truck passes
# places between its two rests, never goes left or past its goal, and the mass rises
read -r _ _ truck_moved_fraction <<<"$(cut -d' ' -f2- <<<"$scene_truck_row")"
truck_goal=$(awk -v f="$truck_moved_fraction" -v w="$w" 'BEGIN { printf "%d", f * w }')
scene_click truck || fail "xdotool could not click"
deadline=$((SECONDS + 12))
truck_between="" truck_after="" mass_up="" trail=""
while [[ -z $truck_after || -z $mass_up ]]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited after the click"
    ((SECONDS < deadline)) || fail "after the click, no glide seen within 12 s: the truck's" \
        "left end went$trail; the mass's top ${mass_up:-stayed near $mass_rest}"
    sleep 0.1
    scene_shot
    left=$(scene_truck_left)
    trail+=" $left"
    ((left >= 0 && left < truck_rest - w / 100)) && fail "the truck moved left, to x=$left"
    ((left > truck_goal + w / 100)) && fail "the truck overshot to x=$left (its goal is $truck_goal)"
    if [[ -z $truck_between ]]; then
        ((left > truck_rest + w / 100 && left < truck_goal - w / 100)) && truck_between=$left
    elif [[ -z $truck_after ]] && ((left > truck_between)); then
        truck_after=$left
    fi
    if [[ -z $mass_up ]]; then
        top=$(scene_mass_top)
        ((top >= 0 && top < mass_rest - h / 50)) && mass_up=$top
    fi
done
step "the truck glided right ($truck_rest -> $truck_between -> $truck_after), the mass rose ($mass_rest -> $mass_up)"

# --- a quit request ends the program cleanly
quit_app 10 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
step "PASS"
