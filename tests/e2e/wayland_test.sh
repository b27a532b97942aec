#!/usr/bin/env bash
# The program on Wayland, in a headless weston of its own for each row, with a seat and eyes
# given by tests/wayland/weston_driver.c: the scene drawn at scales 1 and 2 (sharp at 2), a
# click, a touch and Tab then Space each glide the truck, F11 fills the output (where the
# pointer hides after 3 s at rest) and Esc leaves it, dragging the window's corner re-lays the page out, its close button and SIGTERM end it
# with status 0; with DISPLAY also set it still runs natively; a compositor without a seat
# still shows the scene; one without xdg_wm_base, PULLEY_HOST=x11 or no compositor at all
# leave it to X11 (the first with one line); a compositor that goes away ends it with one line;
# on a small output the first page is the largest 16:9 one that fits.
#
# Usage: wayland_test.sh PATH/TO/pulley PATH/TO/weston-driver.so
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

script=e2e_wayland
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PATH/TO/pulley PATH/TO/weston-driver.so"
app="$(realpath "$1")" driver="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
need weston Xvfb xdotool convert

xvfb_pid="" app_pid="" weston_pid=""
cleanup() {
    local status=$?
    set +e
    stop "${app_pid:-}"
    stop_weston
    stop "${xvfb_pid:-}"
    finish "$status" "$work/app.log"
    return "$status"
}
trap cleanup EXIT

source "$here/../lib/scene.sh"
source "$here/../lib/weston.sh"
source "$here/sanitizer.sh"
sanitizer_env "$app"

# evdev's key codes (linux/input-event-codes.h).
key_esc=1 key_tab=15 key_space=57 key_f11=87

# start_native [VAR=VALUE...]: the program on the running weston, found with its title bar.
start_native() {
    start_app "$work/app.log" env "${app_env[@]}" "$@" "$app"
    weston_find_page 20 32
}

# stop_program: SIGTERM ends the program within 5 s with status 0.
stop_program() {
    quit_app 5 SIGTERM kill -TERM "$app_pid"
    quit_cleanly "$app_status" "$work/app.log"
}

# truck_glides_back SECONDS: the truck, moved right, comes back left.
truck_glides_back() {
    local moved left deadline=$((SECONDS + $1))
    scene_shot
    moved=$(scene_truck_left)
    while :; do
        scene_shot
        left=$(scene_truck_left)
        ((left >= 0 && left < moved - w / 50)) && break
        ((SECONDS < deadline)) || fail "the truck did not glide back within $1 s (x=$moved)"
        sleep 0.2
    done
}

# mapped_lib PATTERN: whether the program has a library matching PATTERN mapped.
mapped_lib() { grep -qE "$1" "/proc/$app_pid/maps"; }

# --- scale 1, with an X server beside it that the program must leave alone
start_private_xvfb "$work"
start_private_weston "$driver" 1
start_native
[[ ${w}x$h == 1280x720 ]] || fail "the page is ${w}x$h, not 1280x720"
[[ -z $(xdotool search --pid "$app_pid" 2>/dev/null) ]] || fail "with DISPLAY set the program opened an X11 window"
scene_wait_drawn 15
scene_wait_at_rest 5
outline_at_1="$(scene_outline_width desk_left_leg)"
[[ $outline_at_1 != none ]] || fail "no outline of the desk's left leg found at scale 1"
! mapped_lib '/lib(GL|EGL|GLX|GLESv2)[^/]*\.so|_dri\.so' || fail "an OpenGL or EGL library is mapped"
threads=$(awk '/^Threads:/ { print $2 }' "/proc/$app_pid/status")
((threads <= 3)) || fail "$threads threads at rest, more than 3"
step "scale 1: native beside DISPLAY, page 1280x720 drawn, outline step $outline_at_1 px, no GL, $threads threads"

scene_click_moves_truck 12
step "a click glides the truck right ($truck_trail)"
# A click beside the pictures takes the keyboard's focus to the window; then Tab reaches the
# truck and Space presses it.
weston_click "$((wx + w * 9 / 10))" "$((wy + h / 2))"
weston_key "$key_tab" "$key_space"
truck_glides_back 12
step "Tab then Space glide it back"

weston_key "$key_f11"
weston_await 10 view 'view 0 0 1920 1080 1' "F11 did not fill the output"
weston_find_page 5 0
scene_wait_drawn 10 'desk_*'
# In full screen the pointer hides after 3 s at rest, and shows again when it moves.
weston_send pointer 960 900
weston_ask cursor
[[ $weston_answer == "cursor shown" ]] || fail "in full screen the pointer was hidden at once"
weston_await 6 cursor 'cursor hidden' "in full screen the pointer did not hide after 3 s at rest"
weston_send pointer 970 900
weston_await 3 cursor 'cursor shown' "the pointer did not show again when it moved"
weston_key "$key_esc"
weston_await 10 view '* 1280 752 1' "Esc did not leave full screen"
step "F11 filled the output with the page, the pointer hid at rest and came back, Esc brought the window back"

# Dragging the bottom-right corner: the compositor resizes, the page is laid out anew. The
# program hands the press to the compositor, which must have it before the pointer moves on.
weston_find_page 5 32
weston_send pointer $((view_x + view_w - 2)) $((view_y + view_h - 2))
weston_send button down
sleep 0.5
weston_send pointer $((view_x + view_w - 322)) $((view_y + view_h - 182))
sleep 0.5
weston_send button up
weston_await 10 view '* 960 572 1' "dragging the corner did not resize the window"
weston_find_page 5 32
scene_wait_drawn 10 'desk_*'
step "dragging the corner resized it to ${w}x$h, the page laid out anew"

weston_click $(((view_x + view_w - 16) * 1)) $(((view_y + 16) * 1))
deadline=$((SECONDS + 5))
while kill -0 "$app_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the close button did not end the program"
    sleep 0.1
done
wait "$app_pid" || fail "the close button ended the program with status $?"
app_pid=""
# The shell fades a closed window out.
weston_await 5 view 'view none' "the closed window stayed"
step "the close button ended it with status 0"

# --- no compositor answers, PULLEY_HOST=x11, a compositor without xdg_wm_base: X11
start_app "$work/app.log" env "${app_env[@]}" PULLEY_HOST=x11 "$app"
scene_find_window 20 --pid "$app_pid"
weston_ask view
[[ $weston_answer == "view none" ]] || fail "with PULLEY_HOST=x11 a window showed on Wayland: $weston_answer"
stop_program
stop_weston
start_app "$work/app.log" env "${app_env[@]}" WAYLAND_DISPLAY=nothing-here "$app"
scene_find_window 20 --pid "$app_pid"
stop_program
! grep -q Wayland "$work/app.log" || fail "with no compositor the program spoke of Wayland: $(cat "$work/app.log")"
start_private_weston "$driver" 1 "" --shell=fullscreen-shell.so
start_app "$work/app.log" env "${app_env[@]}" "$app"
scene_find_window 20 --pid "$app_pid"
stop_program
lines=$(grep -c Wayland "$work/app.log" || true)
((lines == 1)) && grep -q "offers no xdg_wm_base; using X11 instead" "$work/app.log" ||
    fail "without xdg_wm_base the program did not say so in one line: $(cat "$work/app.log")"
stop_weston
stop "$xvfb_pid" || true
xvfb_pid=""
unset DISPLAY
step "PULLEY_HOST=x11, no compositor, and one without xdg_wm_base (one line) went to X11"

# --- scale 2: a page of 2560 x 1440 device pixels with the 2x pictures, as sharp as at 1
start_private_weston "$driver" 2
start_native
[[ ${w}x$h == 2560x1440 ]] || fail "at scale 2 the page is ${w}x$h, not 2560x1440"
scene_wait_drawn 15
scene_wait_at_rest 5
outline_at_2="$(scene_outline_width desk_left_leg)"
awk -v sharp="$outline_at_2" -v reference="$outline_at_1" \
    'BEGIN { exit !(sharp != "none" && sharp < reference * 1.5) }' ||
    fail "at scale 2 the desk's outline takes $outline_at_2 px to step from the page, at 1 $outline_at_1 px: not sharp"
# A touch on the truck is a tap too.
read -r tx ty <<<"$(scene_point ${scene_tap[truck]})"
scene_truck_moves_after 12 "a touch" weston_touch_tap "$tx" "$ty"
step "scale 2: page 2560x1440, outline step $outline_at_2 px, a touch glides the truck ($truck_trail)"
kill -TERM "$weston_pid"
deadline=$((SECONDS + 5))
while kill -0 "$app_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program outlived its compositor by 5 s"
    sleep 0.1
done
wait "$app_pid" && fail "the program ended with status 0 when its compositor went away"
app_pid=""
wait "$weston_pid" 2>/dev/null || true
weston_pid=""
grep -q "closed the connection" "$work/app.log" || fail "no word of the lost compositor: $(cat "$work/app.log")"
step "a compositor that went away ended it with one line"

# --- a compositor with no seat at all still gets the scene; on an output too small for
# 1280 x 720 the first page is the largest 16:9 one that fits, as on X11
weston_env=(PULLEY_WESTON_DRIVER_SEAT=none)
start_private_weston "$driver" 1 1280x720
weston_env=()
start_native
((w < 1280 && h < 720 && (w * 9 - h * 16) ** 2 <= 16 ** 2)) ||
    fail "on a 1280 x 720 output the first page is ${w}x$h, not a smaller 16:9 one"
scene_wait_drawn 15
stop_program
step "no seat: the scene drawn, on a 1280 x 720 output at ${w}x$h"
step "PASS"
