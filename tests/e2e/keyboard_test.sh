#!/usr/bin/env bash
# The keyboard alone, with the real program in its own virtual X server: Tab shows the focus
# ring around the truck (its colour measured against the page and the halo), a click hides it,
# Tab then Space sends the scene on its way, B blanks the screen black and B again brings back
# the same scene, W and Esc do the same in white.
#
# Usage: keyboard_test.sh PATH/TO/pulley
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

script=e2e_keyboard
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley"
app="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
[[ -x $app ]] || fail "no executable at $app"
need Xvfb xdotool import convert compare

xvfb_pid="" app_pid=""
trap stop_and_finish EXIT

source "$here/../lib/scene.sh"
scene_start_display
source "$here/sanitizer.sh"
e2e_start "$app"
scene_wait_drawn 20
xdotool windowfocus --sync "$wid"
step "a ${w}x$h window, drawn and focused"

source "$here/../lib/keyboard.sh"
keyboard_round

quit_app 10 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
echo "e2e_keyboard: PASS"
