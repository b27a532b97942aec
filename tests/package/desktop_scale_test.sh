#!/usr/bin/env bash
# The installed program at the desktop's scale on X11, which SDL 2 does not apply there: in a
# 3840 x 2160 Xvfb whose X resource database (set with xrdb, as desktops set it) says Xft.dpi,
# the first window opens at 1280 x 720 logical pixels at that scale, draws the page where the
# layout puts it with pictures sharp at device resolution (the 2x ones at 192 dpi), lays its
# page out at that scale (the focus ring is 2 logical pixels wide) and takes clicks where the
# pictures are shown; a change of Xft.dpi while it runs lays the page out anew; GDK_SCALE
# overrides Xft.dpi.
#
# Usage: desktop_scale_test.sh PATH/TO/pulley_VERSION_ARCH.deb
set -euo pipefail

script=desktop_scale
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley.deb"
deb="$(realpath "$1")"
[[ -f $deb ]] || fail "no DEB at $deb"
need dpkg-deb Xvfb xdotool xrdb import convert

xvfb_pid="" app_pid=""
trap stop_and_finish EXIT

root="$work/root"
dpkg-deb -x "$deb" "$root"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/scene.sh"
read -r ring_colour _ <<<"$scene_focus_ring"
# Without -noreset the server forgets the resource database when xrdb, its last client, leaves.
start_private_xvfb "$work" 3840x2160 -noreset
export SDL_VIDEODRIVER=x11

set_dpi() { echo "Xft.dpi: $1" | xrdb -merge || fail "xrdb cannot set Xft.dpi to $1"; }

# ring_width: how many pixels wide the focus ring's left side is in the last screenshot, along
# the row through the middle of the truck's box at rest.
ring_width() {
    local left top width height
    read -r left top width height <<<"${scene_box[truck_rest]}"
    local x y
    read -r x y <<<"$(scene_point "$left" "$(awk -v t="$top" -v bh="$height" 'BEGIN { print t + bh / 2 }')")"
    convert "$work/shot.png" -crop "$((w / 50))x1+$((x - w / 50))+$y" +repage -depth 8 txt:- |
        grep -ci "#$ring_colour" || true
}

# wait_ring_width PIXELS SECONDS: until the ring's side is that wide.
wait_ring_width() {
    local want=$1 deadline=$((SECONDS + $2)) got
    while :; do
        scene_shot
        got=$(ring_width)
        ((got == want)) && return 0
        ((SECONDS < deadline)) || fail "the focus ring is $got px wide, not $want"
        sleep 0.2
    done
}

# start_at DPI SIZE [ENV...]: the program started at that Xft.dpi (and environment), its window
# found at SIZE and its page drawn; Tab shows the focus ring.
start_at() {
    local dpi=$1 size=$2
    shift 2
    set_dpi "$dpi"
    start_app "$work/app.log" env "$@" "$root/usr/bin/pulley"
    scene_window_size=$size
    scene_find_window 30 --pid "$app_pid"
    scene_wait_drawn 30
    xdotool windowfocus --sync "$wid" key Tab
}

# end_app: the program ended (stop is written for the EXIT trap, where errors do not end the
# script).
end_app() {
    stop "$app_pid" || true
    app_pid=""
}

# --- 96 dpi, the reference: 1280 x 720, a ring of two pixels
start_at 96 1280x720
wait_ring_width 2 5
outline_at_96="$(scene_outline_width desk_left_leg)"
[[ $outline_at_96 != none ]] || fail "no outline of the desk's left leg found at 96 dpi"
end_app
step "96 dpi: window 1280x720, ring 2 px, outline step $outline_at_96 px"

# --- 192 dpi (200 %): 2560 x 1440 with the 2x pictures, a ring of four pixels; clicks land
start_at 192 2560x1440
wait_ring_width 4 5
cp "$work/shot.png" "$work/shot-192.png"
outline_at_192="$(scene_outline_width desk_left_leg)"
# Drawn at device resolution, the outline steps from the page in about as many pixels as at
# 96 dpi; the 1x pictures stretched to twice their size would take twice as many.
awk -v sharp="$outline_at_192" -v reference="$outline_at_96" \
    'BEGIN { exit !(sharp != "none" && sharp < reference * 1.5) }' ||
    fail "at 192 dpi the desk's outline takes $outline_at_192 px to step from the page, at 96 dpi $outline_at_96 px: drawn blurred"
step "192 dpi: window ${w}x$h, ring 4 px, outline step $outline_at_192 px"

# ...to 96 dpi while it runs and back: the same window, its page laid out at each new scale
# (the page's pictures glide to their places in the new layout, as after a resize)
set_dpi 96
wait_ring_width 2 20
set_dpi 192
wait_ring_width 4 20
[[ $(xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p') == 2560x1440 ]] ||
    fail "the window changed its size with the scale"
step "Xft.dpi 192 -> 96 -> 192 while running: the page laid out anew each time (ring 2 px, 4 px)"
scene_click_moves_truck 20
end_app
step "192 dpi: a click on the truck moved it ($truck_trail)"

# --- 144 dpi (150 %): 1920 x 1080, a ring of three pixels
start_at 144 1920x1080
wait_ring_width 3 5
end_app
step "144 dpi: window 1920x1080, ring 3 px"

# --- GDK_SCALE overrides Xft.dpi
start_at 192 1280x720 GDK_SCALE=1
wait_ring_width 2 5
end_app
step "GDK_SCALE=1 at Xft.dpi 192: window 1280x720, ring 2 px"
