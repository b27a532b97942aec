# Sourced by the tests that run a real program: a private X server on a display number it picks
# itself, so parallel runs never clash. The caller defines fail MESSAGE and has xdotool.

# start_private_xvfb WORK_DIR [WIDTHxHEIGHT [XVFB_ARGS...]]: starts Xvfb with a screen of that
# size (1600x900 unless given or empty) and those arguments, sets xvfb_pid and exports DISPLAY
# once the server accepts clients.
start_private_xvfb() {
    local work=$1 screen=${2:-1600x900} display_fd display_number deadline
    shift $(($# < 2 ? $# : 2))
    exec {display_fd}>"$work/display"
    Xvfb -displayfd "$display_fd" -screen 0 "${screen}x24" -nolisten tcp "$@" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec {display_fd}>&-
    deadline=$((SECONDS + 15))
    # Xvfb writes the number and a newline once it accepts clients; read fails until then.
    until read -r display_number <"$work/display"; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited: $(cat "$work/xvfb.log")"
        ((SECONDS < deadline)) || fail "Xvfb did not come up within 15 s"
        sleep 0.05
    done
    export DISPLAY=":$display_number"
    # Wait until a client really gets in: once, a window manager started right after that number
    # was written could not open the display, with nothing in Xvfb's log.
    until xdotool getdisplaygeometry >/dev/null 2>&1; do
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb exited: $(cat "$work/xvfb.log")"
        ((SECONDS < deadline)) || fail "Xvfb on $DISPLAY accepts no client within 15 s"
        sleep 0.05
    done
    # A desktop session's own display must not leak in.
    unset WAYLAND_DISPLAY
}
