# Sourced by the checks and the bench that run the program on Wayland, after checks.sh: a
# private headless weston (pixman, one output) with tests/wayland/weston_driver.c loaded, in a
# runtime folder and on a socket of its own, so parallel runs never clash; the window's page
# found through the driver, screenshots from it, and input typed into it. The caller defines
# fail MESSAGE.

# start_private_weston DRIVER SCALE [WIDTHxHEIGHT [WESTON_ARGS...]]: starts weston with a
# logical output of that size (1920x1080 unless given or empty) at SCALE, the driver module
# DRIVER loaded, and those arguments; sets weston_pid and exports XDG_RUNTIME_DIR and
# WAYLAND_DISPLAY once the driver answers. weston_env may hold VAR=VALUE words for weston.
start_private_weston() {
    local driver=$1 scale=$2 size=${3:-1920x1080} deadline
    shift $(($# < 3 ? $# : 3))
    weston_dir="$work/weston"
    rm -rf "$weston_dir"
    mkdir -p "$weston_dir/runtime"
    chmod 700 "$weston_dir/runtime"
    export XDG_RUNTIME_DIR="$weston_dir/runtime"
    # No fades: a window is shown as it is drawn from its first frame on, and gone once closed.
    printf '[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\nfocus-animation=none\n' \
        >"$weston_dir/weston.ini"
    env "${weston_env[@]}" PULLEY_WESTON_DRIVER="$weston_dir" weston --backend=headless-backend.so \
        --use-pixman --config="$weston_dir/weston.ini" --idle-time=0 --socket=pulley-test \
        --width="${size%x*}" --height="${size#*x}" --scale="$scale" \
        --modules="$driver" "$@" >"$weston_dir/weston.log" 2>&1 &
    weston_pid=$!
    deadline=$((SECONDS + 15))
    until [[ -p $weston_dir/out && -S $XDG_RUNTIME_DIR/pulley-test ]]; do
        kill -0 "$weston_pid" 2>/dev/null || fail "weston exited: $(tail -n 5 "$weston_dir/weston.log")"
        ((SECONDS < deadline)) || fail "weston did not come up within 15 s"
        sleep 0.05
    done
    exec {weston_in}>"$weston_dir/in" {weston_out}<"$weston_dir/out"
    export WAYLAND_DISPLAY=pulley-test
    weston_scale=$scale
}

# stop_weston: ends weston (by its pid) and closes the driver's pipes.
stop_weston() {
    [[ -n ${weston_pid:-} ]] || return 0
    exec {weston_in}>&- {weston_out}<&-
    stop "$weston_pid" || true
    weston_pid=""
}

# weston_send COMMAND...: one command to the driver (see weston_driver.c).
weston_send() { echo "$*" >&"$weston_in"; }

# weston_ask COMMAND...: sends COMMAND and sets weston_answer to the driver's answer.
weston_ask() {
    weston_send "$@"
    read -r -t 10 -u "$weston_out" weston_answer || fail "the weston driver did not answer '$*'"
}

# weston_await SECONDS QUESTION PATTERN WHY: asks QUESTION every tenth of a second until the
# answer matches the glob PATTERN; fails with WHY and the last answer after SECONDS.
weston_await() {
    local deadline=$((SECONDS + $1)) question=$2 pattern=$3 why=$4
    until weston_ask "$question" && [[ $weston_answer == $pattern ]]; do
        ((SECONDS < deadline)) || fail "$why: $weston_answer"
        sleep 0.1
    done
}

# weston_find_page SECONDS BAR: waits for the program's window and sets wx, wy, w, h to its
# page in the screenshots' device pixels (the window less a title bar of BAR logical pixels)
# and view_x, view_y, view_w, view_h to the window in logical pixels.
weston_find_page() {
    local limit=$1 bar=$2 deadline=$((SECONDS + $1)) x y width height scale
    while :; do
        kill -0 "$app_pid" 2>/dev/null || fail "the program exited before showing a window"
        weston_ask view
        [[ $weston_answer != "view none" ]] && break
        ((SECONDS < deadline)) || fail "no window of the program within $limit s"
        sleep 0.1
    done
    read -r _ x y width height scale <<<"$weston_answer"
    view_x=$x view_y=$y view_w=$width view_h=$height
    wx=$((x * scale)) wy=$(((y + bar) * scale)) w=$((width * scale)) h=$(((height - bar) * scale))
}

# Screenshots come from the driver, in device pixels, where scene.sh reads them: a PPM under
# the name scene.sh reads, which ImageMagick knows by its content (no time spent on PNG).
scene_shot() {
    weston_ask shot "$work/shot.png"
    [[ $weston_answer == shot ]] || fail "the weston driver could not take a screenshot"
}

# weston_click X Y: a click at the screenshot's device pixel X Y.
weston_click() {
    weston_send pointer "$(weston_logical "$1")" "$(weston_logical "$2")"
    weston_send button down
    weston_send button up
}

# weston_logical DEVICE: a device pixel of the screenshot in the compositor's logical pixels.
weston_logical() { awk -v d="$1" -v s="$weston_scale" 'BEGIN { printf "%.2f", (d + 0.5) / s }'; }

# scene_click NAME: a click at the scene's tap point NAME.
scene_click() {
    local cx cy
    [[ -n ${scene_tap[$1]:-} ]] || fail "the scene has no tap point $1"
    read -r cx cy <<<"$(scene_point ${scene_tap[$1]})"
    weston_click "$cx" "$cy"
}

# weston_key CODE...: each key (an evdev code) pressed and let go, in turn.
weston_key() {
    local code
    for code in "$@"; do
        weston_send key "$code" down
        weston_send key "$code" up
    done
}

# weston_touch_tap X Y: a finger down and up at the screenshot's device pixel X Y.
weston_touch_tap() {
    local x y
    x=$(weston_logical "$1") y=$(weston_logical "$2")
    weston_send touch down 0 "$x" "$y"
    weston_send touch up 0 "$x" "$y"
}

# weston_wait_still SECONDS: until the compositor has repainted nothing for half a second: the
# end of any glide.
weston_wait_still() {
    local deadline=$((SECONDS + $1)) before
    weston_ask frames
    before=$weston_answer
    while :; do
        sleep 0.5
        weston_ask frames
        [[ $weston_answer == "$before" ]] && return 0
        before=$weston_answer
        ((SECONDS < deadline)) || fail "the screen still changed after $1 s"
    done
}
