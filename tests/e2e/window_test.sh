#!/usr/bin/env bash
# The real executable in its own virtual X server: the window opens at 1280 x 720, the page
# and its three pictures are drawn where the layout puts them, a click on the truck sends the
# truck right and the mass up, and SIGTERM closes the program with status 0.
#
# Usage: window_test.sh PATH/TO/pulley
#
# Every wait polls the screen against a generous deadline, so a slow machine (or a sanitizer
# build) only makes the test slower, never wrong.
set -euo pipefail

fail() {
    echo "e2e_window: FAIL: $*" >&2
    exit 1
}

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley"
app="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps installs it)"
done

work="$(mktemp -d)"
xvfb_pid=""
app_pid=""
keep_work=${E2E_KEEP:-0}  # E2E_KEEP=1 keeps the screenshots of a passing run

# Ends a process of ours: politely first, then for sure, so a hung program cannot hang the
# test's exit too.
stop() {
    local pid=$1 i
    kill -TERM "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    return 0
}

cleanup() {
    local status=$?
    [[ -n $app_pid ]] && stop "$app_pid"
    [[ -n $xvfb_pid ]] && stop "$xvfb_pid"
    if ((status != 0 || keep_work)); then
        [[ -s $work/shot.ppm ]] && convert "$work/shot.ppm" "$work/last-screen.png" 2>/dev/null
        [[ -s $work/app.log ]] && { echo "--- program output:"; cat "$work/app.log"; } >&2
        echo "e2e_window: screenshots and logs kept in $work" >&2
    else
        rm -rf "$work"
    fi
    return "$status"
}
trap cleanup EXIT
# Interrupted, it still cleans up: the EXIT trap runs only on exit.
trap 'exit 143' TERM INT HUP

# --- a private X server
source "$here/../lib/xvfb.sh"
start_private_xvfb "$work"
# A desktop session's own video driver choice must not leak in.
export SDL_VIDEODRIVER=x11

# A sanitizer build reports leaks when it exits; only those of the system's libraries are
# excused, so the program's own still fail the test.
app_env=()
asan_runtime="$(ldd "$app" 2>/dev/null | awk '/libasan/ { print $3 }')"
if [[ -n $asan_runtime ]]; then
    app_env+=("LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp")
    # Mesa's GL driver is unloaded before the leak check, after which its blocks can be
    # neither told apart nor suppressed; kept loaded (the sanitizer runtime must come first),
    # its blocks stay reachable as they really are.
    for dri in /usr/lib/*/dri/swrast_dri.so; do
        [[ -e $dri ]] && app_env+=("LD_PRELOAD=$asan_runtime $dri") && break
    done
fi

# --- the program, started elsewhere so it must find its pictures next to itself
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec env "${app_env[@]}" "$app") >"$work/app.log" 2>&1 &
app_pid=$!

deadline=$((SECONDS + 20))
wid=""
until [[ -n $wid ]]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited before showing a window"
    ((SECONDS < deadline)) || fail "no visible window of the program within 20 s"
    sleep 0.1
    wid="$(timeout 10 xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n1 || true)"
done

eval "$(timeout 10 xdotool getwindowgeometry --shell "$wid")"  # sets X, Y, WIDTH, HEIGHT
wx=$X wy=$Y w=$WIDTH h=$HEIGHT
[[ $w -eq 1280 && $h -eq 720 ]] || fail "window is ${w}x${h}, expected 1280x720"
echo "e2e_window: window $wid at +$wx+$wy, ${w}x${h}, on $DISPLAY"

background=FFFBFF
shot="$work/shot.ppm"  # uncompressed: quicker to write and read than PNG

screenshot() {
    timeout 20 import -window root "$shot" 2>>"$work/import.log" || fail "import could not read the screen"
}

# Screen coordinates of a point given as fractions of the window: px FX FY
px() {
    awk -v x="$1" -v y="$2" -v w="$w" -v h="$h" -v ox="$wx" -v oy="$wy" \
        'BEGIN { printf "%d %d", ox + int(x * w), oy + int(y * h) }'
}

# Hex colours (RRGGBB) of the last screenshot at screen points "X Y" given as arguments.
colours_at() {
    local format="" p
    for p in "$@"; do format+="%[hex:p{${p% *},${p#* }}] "; done
    convert "$shot" -depth 8 -format "$format" info:
}

# A pixel counts as drawn when it is clearly away from the page colour, not a faint
# filtering fringe. Both arguments are RRGGBB.
distance() {
    local a=$1 b=$2 d=0 e i
    for i in 0 2 4; do
        e=$((16#${a:i:2} - 16#${b:i:2}))
        d=$((d + (e < 0 ? -e : e)))
    done
    echo "$d"
}
is_drawn() { [[ $1 =~ ^[0-9A-Fa-f]{6}$ ]] && (($(distance "$1" "$background") > 48)); }

# First drawn pixel along a screen line of the last screenshot, as an offset from its start,
# or -1: first_drawn GEOMETRY (an ImageMagick crop like 1024x1+256+138 or 1x252+156+252).
first_drawn() {
    convert "$shot" -crop "$1" +repage -alpha off -depth 8 txt:- |
        awk -F'[(),:]' -v r=$((16#${background:0:2})) -v g=$((16#${background:2:2})) \
            -v b=$((16#${background:4:2})) '
        function abs(v) { return v < 0 ? -v : v }
        # Reads to the end: leaving early would kill convert with SIGPIPE.
        NR > 1 && !found && abs($4 - r) + abs($5 - g) + abs($6 - b) > 48 {
            print ($1 > $2 ? $1 : $2); found = 1
        }
        END { if (!found) print -1 }'
}

within() { # within VALUE EXPECTED TOLERANCE
    local d=$(($1 - $2))
    ((d < 0 ? -d <= $3 : d <= $3))
}

# --- (a) the page colour and (b) each picture where the layout puts it
# Points are window fractions chosen inside opaque parts of the stretched pictures: the
# desk's tabletop and apron, the truck's cargo box and cab, the mass's body.
declare -A expect_page=(
    [corner_top_left]="0.02 0.02"
    [corner_bottom_right]="0.95 0.95"
    [right_of_desk]="0.90 0.50"
)
declare -A expect_drawn=(
    [desk_tabletop_left]="0.31 0.289"    # desk 0.1w + 0.3 * 0.7w, 0.05h + 0.34 * 0.7h
    [desk_tabletop_right]="0.59 0.289"
    [desk_apron]="0.45 0.338"
    [truck_cargo_box]="0.3875 0.198"    # truck 0.3w + 0.35 * 0.25w, 0.165h + 0.3 * 0.11h
    [truck_cab]="0.4875 0.2145"         # truck 0.3w + 0.75 * 0.25w, 0.165h + 0.45 * 0.11h
    [mass_body]="0.122 0.602"           # mass 0.072w + 0.5 * 0.1w, 0.55h + 0.65 * 0.08h
)

check_scene() {
    local name colour points=() names=()
    local fx fy
    for name in "${!expect_page[@]}" "${!expect_drawn[@]}"; do
        names+=("$name")
        read -r fx fy <<<"${expect_page[$name]:-${expect_drawn[$name]}}"
        points+=("$(px "$fx" "$fy")")
    done
    read -r -a colours <<<"$(colours_at "${points[@]}")"
    problem=""
    for i in "${!names[@]}"; do
        name=${names[$i]} colour=${colours[$i]:-none}
        if [[ -n ${expect_page[$name]:-} ]]; then
            [[ $colour == "$background" ]] ||
                problem+=" $name at ${expect_page[$name]} is #$colour, not the page colour #$background;"
        elif ! is_drawn "$colour"; then
            problem+=" $name at ${expect_drawn[$name]} is #$colour: no picture drawn there;"
        fi
    done
    [[ -z $problem ]]
}

deadline=$((SECONDS + 15))
until screenshot && check_scene; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited while drawing its first page"
    ((SECONDS < deadline)) || fail "page not drawn as laid out within 15 s:$problem"
    sleep 0.1
done
echo "e2e_window: page colour and pictures in place"

# --- the truck's left end along a row through its cargo box, the mass's top along a column
# through its hook. Both lines start clear of the desk's clamp and pulley.
row_y=$(awk -v h="$h" -v oy="$wy" 'BEGIN { printf "%d", oy + int(0.1925 * h) }') # 0.25 down the truck
row_x0=$((wx + w / 5))
col_x=$(awk -v w="$w" -v ox="$wx" 'BEGIN { printf "%d", ox + int(0.122 * w) }')
col_y0=$(awk -v h="$h" -v oy="$wy" 'BEGIN { printf "%d", oy + int(0.35 * h) }')
truck_left() { local o; o=$(first_drawn "$((wx + w - row_x0))x1+${row_x0}+${row_y}"); ((o < 0)) && echo -1 || echo $((row_x0 - wx + o)); }
mass_top() { local o; o=$(first_drawn "1x$((wy + h * 7 / 10 - col_y0))+${col_x}+${col_y0}"); ((o < 0)) && echo -1 || echo $((col_y0 - wy + o)); }

screenshot
truck_rest=$(truck_left)
mass_rest=$(mass_top)
# The cargo box starts 4.5% into the truck picture; the mass's hook is at its very top.
truck_rest_expected=$((w * 3113 / 10000))
truck_moved_expected=$((w * 5113 / 10000))
mass_rest_expected=$((h * 55 / 100))
tolerance_x=$((w / 100)) tolerance_y=$((h / 100))
within "$truck_rest" "$truck_rest_expected" "$tolerance_x" ||
    fail "truck's left end at rest is at x=$truck_rest, expected about $truck_rest_expected"
within "$mass_rest" "$mass_rest_expected" "$tolerance_y" ||
    fail "mass's top at rest is at y=$mass_rest, expected about $mass_rest_expected"
echo "e2e_window: at rest the truck starts at x=$truck_rest and the mass at y=$mass_rest"

# --- (c) a click on the truck sends the truck right and the mass up, gliding
read -r cx cy <<<"$(px 0.425 0.22)"
timeout 10 xdotool mousemove --sync "$cx" "$cy" click 1 || fail "xdotool could not click"

deadline=$((SECONDS + 12))
truck_between="" truck_after="" mass_up=""
trail=""
while [[ -z $truck_after || -z $mass_up ]]; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program exited after the click"
    ((SECONDS < deadline)) || fail "after the click, no glide seen within 12 s: truck's left end went$trail; mass's top ${mass_up:-stayed near $mass_rest}"
    sleep 0.1
    screenshot
    left=$(truck_left)
    trail+=" $left"
    ((left >= 0 && left < truck_rest - tolerance_x)) && fail "truck moved left to x=$left after the click"
    ((left > truck_moved_expected + tolerance_x)) && fail "truck overshot to x=$left (expected at most $truck_moved_expected)"
    if [[ -z $truck_between ]]; then
        ((left > truck_rest + tolerance_x && left < truck_moved_expected - tolerance_x)) && truck_between=$left
    elif [[ -z $truck_after ]] && ((left > truck_between)); then
        truck_after=$left
    fi
    if [[ -z $mass_up ]]; then
        top=$(mass_top)
        ((top >= 0 && top < mass_rest - 2 * tolerance_y)) && mass_up=$top
    fi
done
echo "e2e_window: truck glided right ($truck_rest -> $truck_between -> $truck_after), mass rose ($mass_rest -> $mass_up)"

# --- a quit request ends the program cleanly
kill -TERM "$app_pid"
deadline=$((SECONDS + 10))
while kill -0 "$app_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the program did not quit within 10 s of SIGTERM"
    sleep 0.1
done
status=0
wait "$app_pid" || status=$?
app_pid=""
((status == 0)) || fail "the program exited with status $status after SIGTERM"

echo "e2e_window: PASS"
