# Sourced by wine_test.sh after wine.sh and scene.sh: what screen readers find in pulley's
# window, asked as they ask it by tests/windows/accessibility_probe.cpp, which the caller builds
# into work/accessibility_probe.exe. The window must be found (wx, wy, w, h).

# a11y_probe ARGS...: the probe's answer, without Windows' line ends.
a11y_probe() {
    timeout 30 "$wine" "$work/accessibility_probe.exe" "$@" 2>>"$work/accessibility_probe.log" | tr -d '\r'
}

# a11y_box NAME: scene.txt's box NAME as drawn, in screen pixels: "LEFT TOP WIDTH HEIGHT".
a11y_box() {
    local left top width height
    read -r left top width height <<<"${scene_box[$1]}"
    awk -v l="$left" -v t="$top" -v bw="$width" -v bh="$height" -v w="$w" -v h="$h" \
        -v ox="$wx" -v oy="$wy" 'function r(v) { return int(v + 0.5) }
        BEGIN { printf "%d %d %d %d", ox + r(l * w), oy + r(t * h), r(bw * w), r(bh * h) }'
}

# a11y_msaa_problems TRUCK_BOX MASS_BOX PRESSED: what the probe's MSAA listing ($a11y_listing)
# has other than the client area "Pulley" with two push buttons, Truck and Mass, at scene boxes
# TRUCK_BOX and MASS_BOX (within 2 px), focusable, pressed or not (PRESSED yes or no), their
# default action "Press"; empty when nothing.
a11y_msaa_problems() {
    awk -v truck="$(a11y_box "$1")" -v mass="$(a11y_box "$2")" -v pressed="$3" '
    function near(a, b) { return a - b <= 2 && b - a <= 2 }
    function check(id, name, box,    f, i, want, states) {
        if (!(id in line)) { problems = problems " no child " id " (" name ");"; return }
        split(line[id], f, " ")
        if (f[3] != name) problems = problems " child " id " is named " f[3] ", not " name ";"
        if (f[4] != "pushbutton") problems = problems " " name "'"'"'s role is " f[4] ", not a push button;"
        states = "," f[5] ","
        if (states !~ /,focusable,/) problems = problems " " name " is not focusable;"
        if ((states ~ /,pressed,/) != (pressed == "yes"))
            problems = problems " " name " is " (pressed == "yes" ? "not " : "") "pressed (" f[5] ");"
        split(box, want, " ")
        for (i = 1; i <= 4; i++) if (!near(f[5 + i], want[i])) {
            problems = problems " " name " is at " f[6] " " f[7] " " f[8] " " f[9] ", drawn at " box ";"
            break
        }
        if (f[10] != "Press") problems = problems " " name "'"'"'s default action is " f[10] ";"
    }
    $1 == "client" { client = $0 }
    $1 == "button" { line[$2] = $0 }
    END {
        if (client != "client Pulley CHILDREN 2") problems = problems " the client area: " client ";"
        check(1, "Truck", truck)
        check(2, "Mass", mass)
        printf "%s", problems
    }' <<<"$a11y_listing"
}

# a11y_msaa_wait SECONDS WHAT TRUCK_BOX MASS_BOX PRESSED: asks through MSAA until the buttons
# are as a11y_msaa_problems wants them (the pictures may still be gliding there).
a11y_msaa_wait() {
    local deadline=$((SECONDS + $1)) what=$2 problems
    shift 2
    while :; do
        a11y_listing="$(a11y_probe msaa)" || true
        problems="$(a11y_msaa_problems "$@")"
        [[ -z $problems ]] && return 0
        ((SECONDS < deadline)) || fail "MSAA $what:$problems ($(tail -n 1 "$work/accessibility_probe.log" 2>/dev/null))"
        sleep 0.5
    done
}

# a11y_focus_event_after CHILD COMMAND...: runs COMMAND (a key) while listening for MSAA's focus
# events from the window; fails unless one names CHILD within 5 s.
a11y_focus_event_after() {
    local child=$1 listener deadline
    shift
    timeout 30 "$wine" "$work/accessibility_probe.exe" focus-events 10 >"$work/focus-events.log" 2>&1 &
    listener=$!
    deadline=$((SECONDS + 20))
    until grep -q '^listening' "$work/focus-events.log"; do
        kill -0 "$listener" 2>/dev/null || fail "the focus-event listener ended: $(cat "$work/focus-events.log")"
        ((SECONDS < deadline)) || fail "the focus-event listener did not start within 20 s"
        sleep 0.2
    done
    "$@" || fail "could not send $*"
    deadline=$((SECONDS + 5))
    until tr -d '\r' <"$work/focus-events.log" | grep -qx "focus $child"; do
        ((SECONDS < deadline)) || fail "no focus event for child $child within 5 s of $*: $(tr -d '\r' <"$work/focus-events.log" | paste -sd' ')"
        sleep 0.2
    done
    # Its end by signal is no failure (stop's wait would end the script under set -e).
    stop "$listener" || true
}
