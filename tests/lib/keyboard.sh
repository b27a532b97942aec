# The keyboard alone, as the end-to-end check (tests/e2e/keyboard_test.sh) and the Wine check
# (tests/windows/wine_test.sh) both run it against the program's window. Source it after
# scene.sh, with the window found (wid, wx, wy, w, h) and the keyboard's focus on it.

read -r ring_colour halo_colour ring_gap <<<"$scene_focus_ring"

# The truck's box at rest in screen pixels: left top right bottom (right and bottom exclusive).
truck_box() {
    local left top width height
    read -r left top width height <<<"${scene_box[truck_rest]}"
    awk -v l="$left" -v t="$top" -v bw="$width" -v bh="$height" -v w="$w" -v h="$h" \
        -v ox="$wx" -v oy="$wy" 'function r(v) { return int(v + 0.5) }
        BEGIN { x = r(l * w); y = r(t * h); printf "%d %d %d %d", ox + x, oy + y, ox + x + r(bw * w), oy + y + r(bh * h) }'
}

# ring_points: the middle of each side of the ring around the truck, one "X Y" a point.
ring_points() {
    local left top right bottom
    read -r left top right bottom <<<"$(truck_box)"
    local mx=$(((left + right) / 2)) my=$(((top + bottom) / 2)) out=$((ring_gap + 1))
    echo "$((left - out)) $my"
    echo "$((right - 1 + out)) $my"
    echo "$mx $((top - out))"
    echo "$mx $((bottom - 1 + out))"
}

# colours_at POINTS...: the last screenshot's colours at the points, RRGGBB, one a line.
colours_at() {
    local format="" point
    for point in "$@"; do format+="%[hex:p{${point% *},${point#* }}]\n"; done
    convert "$work/shot.png" -format "$format" info:
}

# contrast A B: the WCAG contrast ratio of two RRGGBB colours, to two decimals.
contrast() {
    awk -v a="$1" -v b="$2" '
    function channel(hex) { v = ("0x" hex) + 0; v /= 255; return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ^ 2.4 }
    function luminance(c) { return 0.2126 * channel(substr(c, 1, 2)) + 0.7152 * channel(substr(c, 3, 2)) + 0.0722 * channel(substr(c, 5, 2)) }
    BEGIN { la = luminance(a); lb = luminance(b); if (la < lb) { t = la; la = lb; lb = t }
            printf "%.2f", (la + 0.05) / (lb + 0.05) }'
}

# wait_truck_still SECONDS: until the truck (and a ring with it) has stopped: its left end the
# same a second apart.
wait_truck_still() {
    local deadline=$((SECONDS + $1)) last=-1 left
    while :; do
        scene_shot
        left=$(scene_truck_left)
        ((left == last)) && return 0
        ((SECONDS < deadline)) || fail "the truck did not come to rest within $1 s"
        last=$left
        sleep 1
    done
}

# ring_shown yes|no SECONDS: until the four sides of the ring show its colour, or none does.
ring_shown() {
    local want=$1 deadline=$((SECONDS + $2)) points colours ring_sides c
    mapfile -t points < <(ring_points)
    while :; do
        scene_shot
        mapfile -t colours < <(colours_at "${points[@]}")
        ring_sides=0
        for c in "${colours[@]}"; do [[ ${c^^} == "${ring_colour^^}" ]] && ring_sides=$((ring_sides + 1)); done
        [[ $want == yes && $ring_sides -eq 4 ]] && return 0
        [[ $want == no && $ring_sides -eq 0 ]] && return 0
        ((SECONDS < deadline)) || fail "focus ring shown on $ring_sides of 4 sides (${colours[*]}), wanted $want"
        sleep 0.2
    done
}

# blank_round KEY COLOUR BACK_KEY: KEY blanks the screen in COLOUR; BACK_KEY brings back the
# very scene it hid.
blank_round() {
    local key=$1 colour=$2 back=$3 deadline seen
    xdotool key "$key"
    deadline=$((SECONDS + 5))
    while :; do
        scene_shot
        mapfile -t seen < <(colours_at "$(scene_point 0.02 0.02)" "$(scene_point ${scene_drawn[truck_cab]})" "$(scene_point 0.95 0.95)")
        [[ ${seen[*]^^} == "$colour $colour $colour" ]] && break
        ((SECONDS < deadline)) || fail "$key: the screen shows ${seen[*]}, not all $colour"
        sleep 0.2
    done
    cp "$work/shot.png" "$work/blank-$key.png"
    xdotool key "$back"
    deadline=$((SECONDS + 5))
    until scene_shot && compare -metric AE "$work/shot.png" "$work/before-blank.png" null: 2>/dev/null; do
        ((SECONDS < deadline)) || fail "$back after $key: the scene came back unlike before (AE $(compare -metric AE "$work/shot.png" "$work/before-blank.png" null: 2>&1))"
        sleep 0.2
    done
}
# keyboard_round: Tab shows the focus ring around the truck (its contrast measured), a click on
# the bare page hides it, Tab and Space send the scene on its way, B blanks the screen black and
# B brings back the very scene, W and Esc the same in white. Reports each with step.
keyboard_round() {
    local px py page_ratio halo_ratio
    # --- Tab: the ring around the truck, in colours that stand out
    xdotool key Tab
    ring_shown yes 5
    cp "$work/shot.png" "$work/ring.png"
    page_ratio=$(contrast "$ring_colour" "$background")
    halo_ratio=$(contrast "$ring_colour" "$halo_colour")
    awk -v p="$page_ratio" -v q="$halo_ratio" 'BEGIN { exit !(p >= 3 && q >= 3) }' ||
        fail "the ring's contrast is $page_ratio:1 against the page, $halo_ratio:1 against its halo; 3:1 needed"
    step "Tab: the ring surrounds the truck; contrast $page_ratio:1 against the page, $halo_ratio:1 against its halo"

    # --- a click on the bare page hides it, as browsers hide a focus ring after a click
    read -r px py <<<"$(scene_point ${scene_page[right_of_desk]})"
    xdotool mousemove --sync "$px" "$py" click 1
    ring_shown no 5
    step "a click hides the ring"

    # --- Tab, then Space: the focused truck's tap sends the scene on its way
    xdotool key Tab
    ring_shown yes 5
    scene_truck_moves_after 20 "Tab, Space" xdotool key space
    step "Tab, Space sent the truck right ($truck_trail)"
    wait_truck_still 15
    sleep 1.5  # the mass takes a second longer
    scene_shot
    cp "$work/shot.png" "$work/before-blank.png"

    blank_round b 000000 b
    step "B blanks the screen black, B brings the same scene back"
    blank_round w FFFFFF Escape
    step "W blanks it white, Esc brings the same scene back"
}
