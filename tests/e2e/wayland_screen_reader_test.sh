#!/usr/bin/env bash
# What a Linux screen reader finds of the program on Wayland (pulley's own host), on a session
# bus and in a headless weston of its own: with assistive technology off nothing of GLib or ATK
# is mapped and no thread wakes at rest; once IsEnabled is set, AT-SPI shows the frame "Pulley"
# and its two push buttons at their places relative to the window (title bar counted, logical
# pixels), the truck's "click" glides the truck, and at rest no thread of the program wakes.
#
# Usage: wayland_screen_reader_test.sh PATH/TO/pulley PATH/TO/weston-driver.so
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/atspi_session.sh"
if [[ -z ${PULLEY_TEST_PRIVATE_BUS:-} ]]; then
    in_private_session "$0" "$@"
    exit 0
fi

script=e2e_wayland_screen_reader
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PATH/TO/pulley PATH/TO/weston-driver.so"
app="$(realpath "$1")" driver="$(realpath "$2")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
need weston convert dbus-send /usr/bin/python3
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed (the deps scripts install python3-pyatspi)"
client=("/usr/bin/python3" "$here/atspi_client.py")

app_pid="" weston_pid=""
trap 'status=$?; set +e; stop "${app_pid:-}"; stop_weston; finish "$status" "$work/app.log"; exit $status' EXIT

source "$here/../lib/scene.sh"
source "$here/../lib/weston.sh"
source "$here/sanitizer.sh"
sanitizer_env "$app"

# The session's runtime folder stays the program's (the accessibility bus is found through it);
# the compositor's socket is named by its whole path.
session_runtime=$XDG_RUNTIME_DIR
start_private_weston "$driver" 1
export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" XDG_RUNTIME_DIR="$session_runtime"
unset DISPLAY

start_app "$work/app.log" env "${app_env[@]}" "$app"
weston_find_page 20 32
scene_wait_drawn 20
scene_wait_at_rest 5
sleep 1
loaded="$(libraries "$app_pid")"
[[ -z $loaded ]] || fail "with assistive technology off the program has loaded: $loaded"
woken="$(wakeups_at_rest "$app_pid" 2)"
[[ -z $woken ]] || fail "with assistive technology off, at rest over 2 s these threads woke (tid name count): $woken"
step "assistive technology off: no GLib or ATK mapped, no wake-up at rest over 2 s"

start_launcher
turn_on
wait_plugin 10
wait_tree 15
read -r app_name frame_role frame_name <"$work/tree.txt"
[[ "$app_name $frame_role $frame_name" == "pulley frame Pulley" ]] ||
    fail "AT-SPI shows '$app_name $frame_role $frame_name', not the frame Pulley of pulley"
# Each button where its picture is drawn: its box of the page, below the title bar.
for button in Truck Mass; do
    box=${scene_box[$([[ $button == Truck ]] && echo truck_rest || echo mass_rest)]}
    read -r _ role x y bw bh actions _ <<<"$(grep "^$button " "$work/tree.txt" || echo "- - - - - - -")"
    [[ $role == push_button && $actions == click ]] || fail "$button: no push button with a click: $(cat "$work/tree.txt")"
    awk -v box="$box" -v x="$x" -v y="$y" -v w="$bw" -v h="$bh" 'BEGIN {
        split(box, b, " "); ex = b[1] * 1280; ey = 32 + b[2] * 720; ew = b[3] * 1280; eh = b[4] * 720
        d = (x - ex) ^ 2 < 4 && (y - ey) ^ 2 < 4 && (w - ew) ^ 2 < 4 && (h - eh) ^ 2 < 4
        exit !d }' || fail "$button is at $x,$y ${bw}x$bh, not where its box is relative to the window ($box of the page)"
done
step "AT-SPI shows the frame Pulley and both buttons where they are drawn, relative to the window"

scene_truck_moves_after 12 "the truck's click action" "${client[@]}" click Truck
step "the truck's click glides it ($truck_trail)"
weston_wait_still 15
sleep 1
woken="$(wakeups_at_rest "$app_pid" 2 | grep -v ' a11y-' || true)"
[[ -z $woken ]] || fail "with the bridge on, at rest over 2 s the loop woke (tid name count): $woken"
quit_app 5 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
step "PASS"
