#!/usr/bin/env bash
# The desktop program's own frames, for the browser page to be compared with (desktop_match.js):
# the program in a private Xvfb at 96 dpi and scale 1, and its window's client area once the
# scene is drawn and at rest (OUT_DIR/desktop-first-frame.png); with --tap, once more after a
# click on the truck, when everything has come to rest again (OUT_DIR/desktop-tapped.png). At
# rest means the truck at that end of its glide and the window unchanged for STILL_MS.
#
# Usage: desktop_frames.sh PATH/TO/pulley OUT_DIR STILL_MS [--tap]
# KEEP_WORK=1 keeps the scratch folder of a passing run.
set -euo pipefail

script=desktop-frames
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
xvfb_pid="" app_pid=""
trap stop_and_finish EXIT

[[ $# -ge 3 && $# -le 4 && $3 =~ ^[1-9][0-9]*$ && ${4:---tap} == --tap ]] ||
    fail "usage: $0 PATH/TO/pulley OUT_DIR STILL_MS [--tap]"
app="$(realpath -m "$1")" out=$2 still_us=$(($3 * 1000)) tap=${4:-}
[[ -x $app ]] || fail "no desktop program at $1: build it first (scripts/test, or cmake --build build --target pulley)"
need Xvfb xdotool import convert
mkdir -p "$out"

source "$(dirname "${BASH_SOURCE[0]}")/../lib/scene.sh"
# 96 dpi and no resources on the root window make the program's scale 1, as the page's at a
# pixel ratio of 1; a scale from the caller's own desktop must not leak in.
start_private_xvfb "$work" 1600x900 -dpi 96
unset GDK_SCALE
export SDL_VIDEODRIVER=x11
start_app "$work/app.log" "$app"
scene_find_window 20 --pid "$app_pid"

# window_pixels FILE: the window's client area in the last screenshot, as raw RGB.
window_pixels() {
    convert "$work/shot.png" -crop "${w}x${h}+${wx}+${wy}" +repage -alpha off -depth 8 "rgb:$1" ||
        fail "could not read the window out of the screenshot"
}

# wait_still SECONDS REST|MOVED: until the truck's left end is at that end of its glide, to
# within 1 % of the window, and the window has not changed for STILL_MS; leaves that frame's
# screenshot in $work/shot.png.
wait_still() {
    local limit=$1 field want left deadline=$((SECONDS + $1)) still_since=0
    field=$([[ $2 == REST ]] && echo 3 || echo 4)
    want=$(awk -v f="$(cut -d' ' -f"$field" <<<"$scene_truck_row")" -v w="$w" 'BEGIN { printf "%d", f * w }')
    rm -f "$work/before.rgb"
    while :; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program exited"
        scene_shot
        window_pixels "$work/now.rgb"
        left=$(scene_truck_left)
        if ((left - want <= w / 100 && want - left <= w / 100)) && cmp -s "$work/now.rgb" "$work/before.rgb"; then
            ((${EPOCHREALTIME/[.,]/} - still_since >= still_us)) && return 0
        else
            still_since=${EPOCHREALTIME/[.,]/}
            mv "$work/now.rgb" "$work/before.rgb"
        fi
        ((SECONDS < deadline)) || fail "not still within $limit s: the truck's left end at x=$left (expected $want)"
        sleep 0.25
    done
}

# save_window NAME: the window's client area of the last screenshot as OUT_DIR/NAME.
save_window() {
    convert "$work/shot.png" -crop "${w}x${h}+${wx}+${wy}" +repage -alpha off -depth 8 "PNG24:$out/$1" ||
        fail "could not write $out/$1"
}

scene_wait_drawn 15
scene_wait_at_rest 15
wait_still 15 REST
save_window desktop-first-frame.png
step "the first frame, ${w}x${h}, in $out/desktop-first-frame.png"

if [[ -n $tap ]]; then
    scene_click_moves_truck 5
    # shellcheck disable=SC2154  # scene_file.sh reads it from scene.txt
    wait_still $((scene_truck_seconds + 10)) MOVED
    save_window desktop-tapped.png
    step "after a tap on the truck ($truck_trail), at rest, in $out/desktop-tapped.png"
fi
