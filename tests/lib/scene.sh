# Helpers for the checks that look at the real program on a screen (tests/e2e, tests/exit,
# tests/package, tests/windows): a private Xvfb, the program's window, screenshots, and the
# home page as scene.txt describes it. Source it after checks.sh.
#
# Every wait polls the screen against a deadline: under Wine the first frame can come
# seconds after the window, and a slow machine must only make a test slower, never wrong.

source "$(dirname "${BASH_SOURCE[0]}")/scene_file.sh"
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
background=$scene_background

# scene_start_display: a private X server for the scene.
scene_start_display() { start_private_xvfb "$work"; }

# The size the window must open at, WIDTHxHEIGHT in device pixels; empty accepts any size.
scene_window_size=1280x720

# scene_find_window SECONDS XDOTOOL_SEARCH_ARGS...: waits for the program's visible window and
# sets wid to it, and wx, wy, w, h to its screen position and size. The program's pid must be
# in app_pid.
scene_find_window() {
    local limit=$1 deadline=$((SECONDS + $1))
    shift
    wid=""
    until [[ -n $wid ]]; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program exited before showing a window"
        ((SECONDS < deadline)) || fail "no visible window of the program within $limit s"
        sleep 0.2
        wid="$(xdotool search --onlyvisible "$@" 2>/dev/null | head -n1 || true)"
    done
    local X Y WIDTH HEIGHT WINDOW SCREEN
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    wx=$X wy=$Y w=$WIDTH h=$HEIGHT
    [[ -z $scene_window_size || ${w}x$h == "$scene_window_size" ]] ||
        fail "window is ${w}x${h}, expected $scene_window_size"
}

scene_shot() {
    import -window root "$work/shot.png" 2>>"$work/import.log" || fail "import could not read the screen"
}

# Screen point "X Y" of window fractions FX FY.
scene_point() {
    awk -v x="$1" -v y="$2" -v w="$w" -v h="$h" -v ox="$wx" -v oy="$wy" \
        'BEGIN { printf "%d %d", ox + int(x * w), oy + int(y * h) }'
}

# scene_is_drawn RRGGBB: whether a pixel counts as a picture's (scene.txt's drawn_distance).
scene_is_drawn() {
    local colour=$1 d=0 e i
    [[ $colour =~ ^[0-9A-Fa-f]{6}$ ]] || return 1
    for i in 0 2 4; do
        e=$((16#${colour:i:2} - 16#${background:i:2}))
        d=$((d + (e < 0 ? -e : e)))
    done
    ((d > scene_drawn_distance))
}

# scene_check [PATTERN]: whether the last screenshot shows the page colour and the three
# pictures where the layout puts them; what is wrong goes to scene_problem. With PATTERN (a
# glob, as desk_*), only the drawn points whose names match it are checked, with the page's.
scene_check() {
    local only=${1:-*} names=() points=() colours=() name format="" i colour
    for name in "${!scene_page[@]}" "${!scene_drawn[@]}"; do
        [[ -n ${scene_page[$name]:-} || $name == $only ]] || continue
        names+=("$name")
        points+=("$(scene_point ${scene_page[$name]:-${scene_drawn[$name]}})")
    done
    for i in "${!points[@]}"; do format+="%[hex:p{${points[$i]% *},${points[$i]#* }}] "; done
    read -r -a colours <<<"$(convert "$work/shot.png" -format "$format" info:)"
    scene_problem=""
    for i in "${!names[@]}"; do
        name=${names[$i]} colour=${colours[$i]:-none}
        if [[ -n ${scene_page[$name]:-} ]]; then
            [[ $colour == "$background" ]] ||
                scene_problem+=" $name is #$colour, not the page colour #$background;"
        elif ! scene_is_drawn "$colour"; then
            scene_problem+=" $name is #$colour, not part of a picture;"
        fi
    done
    [[ -z $scene_problem ]]
}

# scene_wait_drawn SECONDS [PATTERN]: until the page is drawn as laid out (see scene_check).
scene_wait_drawn() {
    local deadline=$((SECONDS + $1))
    until scene_shot && scene_check "${2:-*}"; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program exited while drawing its first page"
        ((SECONDS < deadline)) || fail "page not drawn as laid out within $1 s:$scene_problem"
        sleep 0.2
    done
}

# The truck's left end in window pixels along a row through its cargo box, or -1, from the
# last screenshot. The row starts right of the desk's pulley, so only the truck can be hit.
scene_truck_left() {
    local row from y x0
    read -r row from _ <<<"$scene_truck_row"
    read -r _ y <<<"$(scene_point 0 "$row")"
    read -r x0 _ <<<"$(scene_point "$from" 0)"
    scene_first_unlike_page "$((wx + w - x0))x1+${x0}+${y}" 1 $((x0 - wx))
}

# scene_first_unlike_page CROP FIELD START: along a one-pixel-wide or -high CROP of the last
# screenshot (ImageMagick geometry), the first pixel that counts as a picture's (as
# scene_is_drawn), as START plus its offset (FIELD 1 across, 2 down); -1 when there is none.
scene_first_unlike_page() {
    convert "$work/shot.png" -crop "$1" +repage -alpha off -depth 8 txt:- |
        awk -F'[(),:]' -v r=$((16#${background:0:2})) -v g=$((16#${background:2:2})) \
            -v b=$((16#${background:4:2})) -v far="$scene_drawn_distance" -v field="$2" -v start="$3" '
        function abs(v) { return v < 0 ? -v : v }
        # Reads to the end: leaving early would kill convert with SIGPIPE.
        NR > 1 && !found && abs($4 - r) + abs($5 - g) + abs($6 - b) > far { print start + $field; found = 1 }
        END { if (!found) print -1 }'
}

# The mass's top in window pixels down a column through its body, or -1, from the last
# screenshot.
scene_mass_top() {
    local column from to x y0 y1
    read -r column from to _ <<<"$scene_mass_column"
    read -r x y0 <<<"$(scene_point "$column" "$from")"
    read -r _ y1 <<<"$(scene_point 0 "$to")"
    scene_first_unlike_page "1x$((y1 - y0))+${x}+${y0}" 2 $((y0 - wy))
}

# scene_wait_at_rest SECONDS: until the truck's left end and the mass's top are where the
# layout puts them at rest, within 1 % of the window: the end of any glide there.
scene_wait_at_rest() {
    local truck_at mass_at truck_want mass_want deadline=$((SECONDS + $1))
    truck_want=$(awk -v f="$(cut -d' ' -f3 <<<"$scene_truck_row")" -v w="$w" 'BEGIN { printf "%d", f * w }')
    mass_want=$(awk -v f="$(cut -d' ' -f4 <<<"$scene_mass_column")" -v h="$h" 'BEGIN { printf "%d", f * h }')
    while :; do
        scene_shot
        truck_at=$(scene_truck_left) mass_at=$(scene_mass_top)
        ((truck_at - truck_want <= w / 100 && truck_want - truck_at <= w / 100 &&
            mass_at - mass_want <= h / 100 && mass_want - mass_at <= h / 100)) && break
        ((SECONDS < deadline)) || fail "not at rest within $1 s: the truck's left end at x=$truck_at" \
            "(expected $truck_want), the mass's top at y=$mass_at (expected $mass_want)"
        sleep 0.2
    done
}

# scene_click NAME: a click at the scene's tap point NAME.
scene_click() {
    local cx cy
    [[ -n ${scene_tap[$1]:-} ]] || fail "the scene has no tap point $1"
    read -r cx cy <<<"$(scene_point ${scene_tap[$1]})"
    # --sync waits for the pointer to move: it must not already be there from an earlier run.
    xdotool mousemove 0 0 mousemove --sync "$cx" "$cy" click 1
}

# scene_click_moves_truck SECONDS: a click on the truck's middle sends it right; sets
# truck_trail to where its left end was before and after.
scene_click_moves_truck() {
    scene_truck_moves_after "$1" "the click" scene_click truck
}

# scene_truck_moves_after SECONDS WHAT COMMAND...: COMMAND (a click, a key) sends the truck,
# at rest on the left, right; sets truck_trail to where its left end was before and after.
scene_truck_moves_after() {
    local limit=$1 what=$2 rest left deadline
    shift 2
    scene_shot
    rest=$(scene_truck_left)
    ((rest >= 0)) || fail "no truck found along its row before $what"
    "$@" || fail "could not send $what: $*"
    deadline=$((SECONDS + limit))
    while :; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program exited after $what"
        scene_shot
        left=$(scene_truck_left)
        ((left >= 0 && left < rest - w / 100)) && fail "the truck moved left, from x=$rest to x=$left"
        ((left > rest + w / 50)) && break
        ((SECONDS < deadline)) || fail "the truck did not move right within $limit s of $what (x=$rest)"
        sleep 0.2
    done
    truck_trail="x=$rest -> $left"
}

# scene_outline_width NAME: how many device pixels, on average, the step from the bare page
# into a picture's dark outline takes along the rows of scene_outline[NAME] in the last
# screenshot: the pixels between 10 % and 90 % of the way from page to outline. A picture
# drawn at the screen's resolution steps within about one pixel at any display scale; one
# drawn smaller and stretched to fit takes proportionally more.
scene_outline_width() {
    local left right top bottom x0 y0 x1 y1
    read -r left right top bottom <<<"${scene_outline[$1]}"
    read -r x0 y0 <<<"$(scene_point "$left" "$top")"
    read -r x1 y1 <<<"$(scene_point "$right" "$bottom")"
    convert "$work/shot.png" -crop "$((x1 - x0))x$((y1 - y0))+$x0+$y0" +repage -alpha off \
        -colorspace gray -depth 8 txt:- |
        awk -F'[(),:]' '
        NR > 1 { v[$2, $1] = $4; if ($1 > last_x) last_x = $1; if ($2 > last_y) last_y = $2 }
        END {
            rows = 0; total = 0
            for (y = 0; y <= last_y; y++) {
                page = v[y, 0]
                for (x = 1; x <= last_x && v[y, x] > page - 8; x++);
                if (x > last_x) continue
                dark = v[y, x]
                for (k = x; k <= last_x && k < x + 6; k++) if (v[y, k] < dark) dark = v[y, k]
                if (page - dark < 64) continue
                low = dark + 0.1 * (page - dark); high = page - 0.1 * (page - dark)
                for (k = x - 1; k <= last_x && v[y, k] > low; k++) if (v[y, k] < high) total++
                rows++
            }
            if (rows < 20) { print "none"; exit }
            printf "%.2f\n", total / rows
        }'
}
