#!/usr/bin/env bash
# What a Linux screen reader finds of the real program, on a session bus of its own: with
# assistive technology off, no GLib or ATK in the process, the accessibility bus left unstarted
# and no thread woken at rest; once IsEnabled is set, AT-SPI shows the application "pulley"
# with a frame "Pulley" and two push buttons named, placed where they are drawn, and clickable,
# a focus event at Tab, and still no wake-up of the program's loop at rest; Orca says the truck
# as a push button. NO_AT_BRIDGE=1 keeps the watch itself out.
#
# Usage: screen_reader_test.sh PATH/TO/pulley
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

# A session bus and runtime folder of its own, so that the desktop's own screen reader (or its
# absence) and other runs play no part.
source "$(dirname "${BASH_SOURCE[0]}")/atspi_session.sh"
if [[ -z ${PULLEY_TEST_PRIVATE_BUS:-} ]]; then
    in_private_session "$0" "$@"
    exit 0
fi

script=e2e_screen_reader
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley"
app="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
need Xvfb xdotool import convert dbus-send /usr/bin/python3 orca script setsid pgrep
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed (the deps scripts install python3-pyatspi)"
client=("/usr/bin/python3" "$here/atspi_client.py")

xvfb_pid="" app_pid="" listener_pid="" orca_pid=""
# Orca runs as script(1)'s child (see below); both end.
stop_orca() {
    [[ -n $orca_pid ]] || return 0
    local child
    child=$(pgrep -P "$orca_pid" || true)
    stop "$orca_pid" $child
    orca_pid=""
}
trap 'status=$?; set +e; stop "$listener_pid"; stop_orca; (exit $status); stop_and_finish' EXIT

source "$here/../lib/scene.sh"
scene_start_display
source "$here/sanitizer.sh"
source "$here/../lib/keyboard.sh"

# --- with NO_AT_BRIDGE=1 the program opens nothing: no watch thread beside SDL's own
NO_AT_BRIDGE=1 e2e_start "$app"
scene_wait_drawn 20
plain_threads=$(ls "/proc/$app_pid/task" | wc -l)
grep -q a11y-watch /proc/"$app_pid"/task/*/comm && fail "NO_AT_BRIDGE=1, yet the program watches the accessibility status"
quit_app 10 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
step "NO_AT_BRIDGE=1: no watch ($plain_threads threads)"

# --- assistive technology off: nothing of GLib or ATK loaded, the launcher not started, at rest
# no thread of the program's wakes up
e2e_start "$app"
scene_wait_drawn 20
xdotool windowfocus --sync "$wid"
sleep 1
loaded="$(libraries "$app_pid")"
[[ -z $loaded ]] || fail "with assistive technology off the program has loaded: $loaded"
bus_has org.a11y.Bus && fail "the program started the accessibility bus launcher"
woken="$(wakeups_at_rest "$app_pid" 2)"
[[ -z $woken ]] || fail "with assistive technology off, at rest over 2 s these threads woke (tid name count): $woken"
grep -q a11y-watch /proc/"$app_pid"/task/*/comm || fail "no thread watches the accessibility status"
step "assistive technology off: no GLib or ATK mapped, no launcher started, no wake-up at rest over 2 s"

# --- the launcher up with assistive technology still off, as on a desktop that always starts
# it: still nothing loaded
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Get string:org.a11y.Status string:IsEnabled \
    >"$work/status.log" 2>&1 || fail "the accessibility bus launcher did not start: $(cat "$work/status.log")"
grep -q 'boolean false' "$work/status.log" || fail "the launcher says IsEnabled already: $(cat "$work/status.log")"
sleep 1
loaded="$(libraries "$app_pid")"
[[ -z $loaded ]] || fail "with the launcher up and assistive technology off the program has loaded: $loaded"
step "the launcher up, assistive technology off: still nothing loaded"

# --- turned on, as a screen reader does (the launcher says so in PropertiesChanged): the
# plug-in comes, the tree appears
turn_on
wait_plugin 15
# The plug-in's thread registers with AT-SPI on its own time: wait for the tree.
wait_tree 15
read -r app_name frame_role frame_name <"$work/tree.txt"
[[ "$app_name $frame_role $frame_name" == "pulley frame Pulley" ]] ||
    fail "AT-SPI shows application $app_name with a $frame_role named $frame_name, not pulley's frame Pulley"

# check_buttons: each button's role, action and box (within 2 px of the drawn box in scene.txt)
# and whether the tree shows STATE (pressed) on it as WANT (yes or no).
check_buttons() {
    local state=$1 want=$2 name role x y width height actions states box left top bw bh ex ey ew eh
    local -A boxes=([Truck]=truck_rest [Mass]=mass_rest)
    [[ $want == yes ]] && boxes=([Truck]=truck_moved [Mass]=mass_moved)
    [[ $(sed 1d "$work/tree.txt" | wc -l) -eq 2 ]] || fail "the frame holds not two buttons: $(cat "$work/tree.txt")"
    while read -r name role x y width height actions states; do
        box=${boxes[$name]:-} || true
        [[ -n $box ]] || fail "a button named $name"
        [[ $role == push_button ]] || fail "$name is a $role, not a push button"
        [[ $actions == click ]] || fail "$name's actions are $actions, not click"
        [[ ,$states, == *,focusable,* ]] || fail "$name is not focusable: $states"
        if [[ ,$states, == *,$state,* ]]; then [[ $want == yes ]]; else [[ $want == no ]]; fi ||
            fail "$name: $state should be $want: $states"
        read -r left top bw bh <<<"${scene_box[$box]}"
        read -r ex ey ew eh <<<"$(awk -v l="$left" -v t="$top" -v bw="$bw" -v bh="$bh" -v w="$w" \
            -v h="$h" -v ox="$wx" -v oy="$wy" 'function r(v) { return int(v + 0.5) }
            BEGIN { print ox + r(l * w), oy + r(t * h), r(bw * w), r(bh * h) }')"
        awk -v a="$x $y $width $height" -v b="$ex $ey $ew $eh" 'BEGIN {
            split(a, p); split(b, q)
            for (i = 1; i <= 4; i++) if (p[i] - q[i] > 2 || q[i] - p[i] > 2) exit 1 }' ||
            fail "$name's extents are $x,$y ${width}x$height; drawn at $ex,$ey ${ew}x$eh (scene.txt's $box)"
    done < <(sed 1d "$work/tree.txt")
}
check_buttons pressed no
step "IsEnabled: AT-SPI shows pulley > frame Pulley > push buttons Truck and Mass with a click action, where they are drawn"

# --- at rest with assistive technology on: the loop's thread never wakes; the others are named
sleep 1
woken="$(wakeups_at_rest "$app_pid" 2)"
awk -v pid="$app_pid" '$1 == pid { exit 1 }' <<<"$woken" ||
    fail "with assistive technology on, the program's loop woke at rest: $woken"
step "assistive technology on, at rest over 2 s: $(awk 'NF { printf "%s%s woke %d times", sep, $2, $3; sep = ", "; n++ } END { if (!n) printf "no thread woke" }' <<<"$woken")"

# --- Tab: a focus event on the truck
"${client[@]}" focus 10 >"$work/focus.txt" 2>"$work/listener.log" &
listener_pid=$!
deadline=$((SECONDS + 15))
until grep -q ready "$work/focus.txt"; do
    kill -0 "$listener_pid" 2>/dev/null || fail "the focus listener ended: $(cat "$work/listener.log")"
    ((SECONDS < deadline)) || fail "the focus listener did not start within 15 s"
    sleep 0.1
done
# The program's bridge hears of a new listener from AT-SPI's registry a moment later.
sleep 1
xdotool key Tab
deadline=$((SECONDS + 10))
until grep -q ' Truck$' "$work/focus.txt"; do
    kill -0 "$listener_pid" 2>/dev/null || fail "no focus event on the truck after Tab; heard: $(sed 1d "$work/focus.txt" | tr '\n' ';')"
    ((SECONDS < deadline)) || fail "no focus event on the truck within 10 s of Tab"
    sleep 0.1
done
step "Tab: $(grep ' Truck$' "$work/focus.txt" | head -n 1 | cut -d' ' -f1) on Truck"
kill "$listener_pid" 2>/dev/null || true
wait "$listener_pid" 2>/dev/null || true
listener_pid=""

# --- the click action moves the scene; both buttons then show the pressed state
scene_truck_moves_after 20 "the truck's click action" "${client[@]}" click Truck
wait_truck_still 15
sleep 1.5 # the mass takes a second longer
"${client[@]}" tree >"$work/tree.txt" 2>"$work/client.log" || fail "no tree after the click: $(cat "$work/client.log")"
check_buttons pressed yes
step "the click action sent the truck right ($truck_trail); at rest again both show pressed, where they are drawn"

# --- Orca itself: started now, it finds the frame; Tab and Tab again bring the focus round to
# the truck, which it says as a push button (its debug log holds what it speaks; with no speech
# server here it speaks to nothing else)
mkdir -p "$work/orca" "$work/orca-bin"
# Orca refuses to start while another Orca of the same user runs anywhere on the machine, which
# it asks pgrep: another check's on another session bus is none of this one's business, so
# this Orca asks a pgrep that finds none.
printf '#!/bin/sh\nexit 1\n' >"$work/orca-bin/pgrep"
chmod +x "$work/orca-bin/pgrep"
# Orca writes its debug log through a buffer, unless to a terminal: script(1) gives it one and
# writes each line through at once. setsid keeps Orca's signals away from this script.
PATH="$work/orca-bin:$PATH" XDG_CONFIG_HOME="$work/orca" XDG_DATA_HOME="$work/orca" setsid script -qfec \
    "orca -u '$work/orca/prefs' --debug-file /dev/tty" "$work/orca.log" </dev/null >/dev/null 2>&1 &
orca_pid=$!
orca_says() { grep -aq "SPEECH OUTPUT: '$1" "$work/orca.log" 2>/dev/null; }
deadline=$((SECONDS + 30))
until orca_says "Pulley frame"; do
    kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended: $(tail -n 3 "$work/orca.log")"
    ((SECONDS < deadline)) || fail "Orca did not say the frame within 30 s: $(grep -a 'SPEECH OUTPUT' "$work/orca.log" | tr '\n' ';')"
    sleep 0.2
done
# orca_heard TEXT: how many times Orca has said TEXT.
orca_heard() { grep -ac "SPEECH OUTPUT: '$1" "$work/orca.log" || true; }
# orca_hears_after KEY TEXT: KEY makes Orca say TEXT once more.
orca_hears_after() {
    local before deadline=$((SECONDS + 10))
    before=$(orca_heard "$2")
    xdotool key "$1"
    until (($(orca_heard "$2") > before)); do
        ((SECONDS < deadline)) || fail "Orca did not say \"$2\" within 10 s of $1; it said: $(grep -ao "SPEECH OUTPUT: '[^']*'" "$work/orca.log" | cut -d"'" -f2 | tr '\n' ';')"
        sleep 0.2
    done
}
sleep 1 # what Orca says of the focused button on arrival
orca_hears_after Tab "Mass push button"
orca_hears_after Tab "Truck push button"
step "Orca says: $(grep -ao "SPEECH OUTPUT: '[^']*'" "$work/orca.log" | cut -d"'" -f2 | grep -v '^Screen reader on' | tr '\n' ' ')"
stop_orca || true

quit_app 10 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
[[ ! -s $work/app.log ]] || ! grep -q 'accessibility' "$work/app.log" ||
    fail "the program reported: $(grep accessibility "$work/app.log")"
echo "e2e_screen_reader: PASS"
