#!/usr/bin/env bash
# Presenting with the real program in its own virtual X server, under a window manager: F11
# makes the window cover the screen and the scene rescale (the desk at once, the truck and the
# mass gliding into place), the pointer hides once it rests in full screen and shows when it
# moves, Esc returns the window to its former size and place with the scene rescaled back,
# and Space sends the truck right as a click on it does.
#
# Usage: presenting_test.sh PATH/TO/pulley PATH/TO/cursor_probe
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

script=e2e_presenting
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PATH/TO/pulley PATH/TO/cursor_probe"
app="$(realpath "$1")" cursor_probe="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
need Xvfb evilwm xprop xdotool import convert

xvfb_pid="" wm_pid="" app_pid=""
trap stop_and_finish EXIT

source "$here/../lib/scene.sh"
scene_start_display
# SDL asks the window manager for full screen (_NET_WM_STATE), so this test needs one; evilwm
# is small and does no more than that asks. Its window titles need a core font: "fixed" is
# built into every X server.
evilwm --fn fixed >"$work/wm.log" 2>&1 &
wm_pid=$!
deadline=$((SECONDS + 15))
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm_pid" 2>/dev/null || fail "evilwm exited: $(cat "$work/wm.log")"
    ((SECONDS < deadline)) || fail "evilwm did not come up within 15 s"
    sleep 0.1
done

source "$here/sanitizer.sh"
e2e_start "$app"
window_x=$wx window_y=$wy window_w=$w window_h=$h
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
scene_wait_drawn 20
step "a ${w}x$h window at +$wx+$wy on a ${screen_w}x$screen_h screen, drawn"

# The keys go where the keyboard's focus is, as a presenter's would.
xdotool mousemove --sync $((wx + w * 9 / 10)) $((wy + h * 9 / 10))
xdotool windowfocus --sync "$wid"

# window_becomes X Y WIDTH HEIGHT WHAT: waits for the window to take that place and size,
# then sets wx, wy, w, h from it.
window_becomes() {
    local want="$1 $2 $3 $4" now="" deadline=$((SECONDS + 10)) X Y WIDTH HEIGHT WINDOW SCREEN
    while :; do
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        now="$X $Y $WIDTH $HEIGHT"
        [[ $now == "$want" ]] && break
        ((SECONDS < deadline)) || fail "$5: the window is at $now (x y width height), not $want"
        sleep 0.1
    done
    wx=$X wy=$Y w=$WIDTH h=$HEIGHT
}

# cursor_becomes shown|hidden SECONDS
cursor_becomes() {
    local state="" deadline=$((SECONDS + $2))
    while :; do
        state="$("$cursor_probe")" || fail "cursor_probe could not read the pointer"
        [[ $state == "$1"* ]] && return 0
        ((SECONDS < deadline)) || fail "the pointer is still ${state%% *} after $2 s, not $1"
        sleep 0.2
    done
}

# --- F11: the whole screen; the desk rescales at once, the truck and the mass glide there
xdotool key F11
window_becomes 0 0 "$screen_w" "$screen_h" "F11"
scene_wait_drawn 3 'desk_*'
scene_wait_at_rest 15
scene_wait_drawn 3
cp "$work/shot.png" "$work/full-screen.png"
step "F11: the window covers the screen; the desk rescaled at once, the truck and the mass glided to their places at ${w}x$h"

# --- the pointer hides when it rests in full screen and shows again when moved
xdotool mousemove --sync $((w / 2)) $((h * 9 / 10))
cursor_becomes shown 2
cursor_becomes hidden 10
xdotool mousemove --sync $((w / 2 + 40)) $((h * 9 / 10))
cursor_becomes shown 2
cursor_becomes hidden 10
step "in full screen the pointer hides at rest and shows when moved"

# --- Esc: the former size and place, the scene rescaled back
xdotool key Escape
window_becomes "$window_x" "$window_y" "$window_w" "$window_h" "Esc"
scene_wait_drawn 3 'desk_*'
scene_wait_at_rest 15
scene_wait_drawn 3
cursor_becomes shown 2
step "Esc: back to ${w}x$h at +$wx+$wy, the scene drawn as laid out, the pointer shown"

# --- in a window the pointer never hides: still shown after longer than the 3 s rest
sleep 4
cursor_becomes shown 0
step "in a window the pointer stays shown at rest"

# --- Space acts as a tap on the truck
scene_truck_moves_after 20 "Space" xdotool key space
step "Space sent the truck right ($truck_trail)"

quit_app 10 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
echo "e2e_presenting: PASS"
