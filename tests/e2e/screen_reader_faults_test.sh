#!/usr/bin/env bash
# What the Linux screen-reader bridge leaves when what it depends on fails: for each fault of
# the table below, the program alive and its window reacting to a click, at most one line on
# its error output, the accessible tree there (or back) where a screen reader should find it,
# and SIGTERM ending it with status 0 within a second. Each row runs on a session bus, X
# server and runtime folder of its own; a table of what each row saw comes last.
#
# Usage: screen_reader_faults_test.sh PATH/TO/pulley [ROW...]   (all rows by default)
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/atspi_session.sh"

# Each row: its name, then what it does (the function row_NAME below does it).
rows=(
    "odd-calls|every AT-SPI method on every object, with edge and wrong arguments"
    "client-sessions|1,000 short client sessions: the program's memory stays within 512 KB"
    "plugin-cut-short|the plug-in's file cut to its first 8 KB"
    "plugin-empty|the plug-in's file empty"
    "plugin-not-a-library|the plug-in's file a text file"
    "plugin-foreign|the plug-in's file another library"
    "no-registry|an accessibility bus without AT-SPI's registry"
    "bus-restarted|the accessibility bus killed, its launcher started again"
    "launcher-restarted|the launcher killed (its bus left running) and started again"
    "forged-status|another client says assistive technology is on, as if it were the launcher"
    "launcher-stopped|the launcher stopped (SIGSTOP) before the program starts"
    "session-bus-stalled|a session bus that answers SDL but never the watch"
    "session-bus-stopped|the session bus stopped (SIGSTOP) with the program running"
    "bus-stopped-at-registration|the accessibility bus stopped before the plug-in registers"
    "bus-stopped-when-registered|the accessibility bus stopped after the plug-in registered"
)

# --- the outer run: each row in a session of its own, then the table
if [[ -z ${PULLEY_TEST_PRIVATE_BUS:-} ]]; then
    [[ $# -ge 1 ]] || { echo "usage: $0 PATH/TO/pulley [ROW...]" >&2; exit 2; }
    app="$(realpath "$1")"
    shift
    wanted=("$@")
    if ((${#wanted[@]} == 0)); then
        for row in "${rows[@]}"; do wanted+=("${row%%|*}"); done
    fi
    results="$(mktemp -d)"
    failed=()
    for name in "${wanted[@]}"; do
        PULLEY_FAULT_ROW=$name PULLEY_FAULT_RESULT="$results/$name" \
            in_private_session "$0" "$app" || failed+=("$name")
    done
    echo "e2e_screen_reader_faults: what each fault left"
    printf '  %-28s %-6s %-6s %-20s %-13s %s\n' row lines click tree exit notes
    for name in "${wanted[@]}"; do
        if [[ -s $results/$name ]]; then cat "$results/$name"; else printf '  %-28s FAILED\n' "$name"; fi
    done
    rm -rf "$results"
    ((${#failed[@]} == 0)) || { echo "e2e_screen_reader_faults: FAILED: ${failed[*]}" >&2; exit 1; }
    echo "e2e_screen_reader_faults: PASS"
    exit 0
fi

# --- one row, inside its own session
row=$PULLEY_FAULT_ROW
script="e2e_screen_reader_faults: $row"
source "$here/../lib/checks.sh"
app="$1"
[[ -x $app ]] || fail "no executable at $app"
need Xvfb xdotool import convert dbus-send /usr/bin/python3 pgrep pkill
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "pyatspi is not installed (the deps scripts install python3-pyatspi)"
client=("/usr/bin/python3" "$here/atspi_client.py")
faults=("/usr/bin/python3" "$here/atspi_faults.py")

xvfb_pid="" app_pid="" helper_pid="" stopped=()
# Whatever a row stopped goes on again, so that its session can end.
trap 'status=$?; set +e; for pid in "${stopped[@]}"; do kill -CONT "$pid" 2>/dev/null; done;
      stop "$helper_pid"; (exit $status); stop_and_finish' EXIT

source "$here/../lib/scene.sh"
scene_start_display
source "$here/sanitizer.sh"

# The accessibility bus's daemon, by the socket in this session's runtime folder (the newest,
# when a killed launcher left one); its launcher, as its parent; the session bus, as
# dbus-run-session's child.
a11y_bus_pid() { pgrep -n -f -- "--address=unix:path=$XDG_RUNTIME_DIR/at-spi/"; }
launcher_pid() { ps -o ppid= -p "$(a11y_bus_pid)" | tr -d ' '; }
session_bus_pid() { pgrep -x -P "$PPID" dbus-daemon | head -n 1; }

# pause PID WHAT: stops PID (SIGSTOP) until the row ends.
pause() {
    [[ -n $1 ]] || fail "no $2 to stop"
    kill -STOP "$1"
    stopped+=("$1")
}

# start_program [APP]: the program (APP, or the one under test) and its first frame.
start_program() {
    e2e_start "${1:-$app}"
    scene_wait_drawn 20
}

# start_on: the program, then assistive technology on, and its tree.
start_on() {
    start_program
    start_launcher
    turn_on
    wait_plugin 15
    wait_tree 15
}

# wait_said TEXT SECONDS: until the program's error output holds TEXT.
wait_said() {
    local deadline=$((SECONDS + $2))
    until grep -q "$1" "$work/app.log"; do
        ((SECONDS < deadline)) || fail "the program did not say \"$1\" within $2 s: $(tail -n 3 "$work/app.log")"
        sleep 0.1
    done
}

# plugin_folder BYTES_COMMAND...: a copy of the program's folder with the plug-in's file made by
# BYTES_COMMAND (its output); sets program to the copy.
plugin_folder() {
    mkdir -p "$work/copy"
    cp "$app" "$work/copy/pulley"
    cp -r "$(dirname "$app")/assets" "$work/copy/"
    "$@" >"$work/copy/pulley-atk.so"
    program="$work/copy/pulley"
}

# damaged_plugin BYTES_COMMAND...: the program with that plug-in, assistive technology turned
# on: it refuses the plug-in in one line, before mapping it.
damaged_plugin() {
    plugin_folder "$@"
    start_program "$program"
    start_launcher
    turn_on
    wait_said "cannot load the screen-reader plug-in: $program-atk.so" 15
    [[ $(libraries "$app_pid") != *pulley-atk* ]] || fail "the damaged plug-in was mapped"
    tree="none"
    notes="$(grep -o 'pulley-atk.so: .*' "$work/app.log" | head -n 1 | cut -d' ' -f2-)"
    lines_allowed=1
}

row_odd-calls() {
    start_on
    "${faults[@]}" odd-calls "$app_pid" >"$work/odd.txt" 2>"$work/odd.log" ||
        fail "a call went unanswered: $(tail -n 3 "$work/odd.log")"
    wait_tree 5
    read -r calls answered refused <"$work/odd.txt"
    notes="$calls calls: $answered answered, $refused refused"
    lines_allowed=0
}

row_client-sessions() {
    local before after growth
    start_on
    # A first hundred, so that what every session reuses is in place.
    "${faults[@]}" sessions "$app_pid" 100 >/dev/null 2>"$work/sessions.log" ||
        fail "the sessions failed: $(tail -n 3 "$work/sessions.log")"
    before=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
    "${faults[@]}" sessions "$app_pid" 1000 >/dev/null 2>"$work/sessions.log" ||
        fail "the sessions failed: $(tail -n 3 "$work/sessions.log")"
    after=$(awk '/^VmRSS/ { print $2 }' "/proc/$app_pid/status")
    growth=$((after - before))
    wait_tree 5
    notes="resident memory $before -> $after KB over 1,000 sessions"
    if ((${#app_env[@]})); then
        # The sanitizer's allocator holds freed memory back for a while; its leak check at the
        # exit stands in for the figure.
        notes="1,000 sessions; memory not judged under the sanitizer"
    else
        ((growth <= 512)) || fail "1,000 client sessions grew the program by $growth KB ($before -> $after KB)"
    fi
    lines_allowed=0
}

row_plugin-cut-short() { damaged_plugin head -c 8192 "$(dirname "$app")/pulley-atk.so"; }
row_plugin-empty() { damaged_plugin true; }
row_plugin-not-a-library() { damaged_plugin echo "not a library"; }
row_plugin-foreign() {
    local library
    # Read to the end: under pipefail an early exit would fail the row when ldconfig, still
    # writing, is stopped by the broken pipe.
    library=$(ldconfig -p | awk '/libdbus-1\.so\.3 / && !found { print $NF; found = 1 }')
    [[ -n $library ]] || fail "no libdbus to stand in for the plug-in"
    damaged_plugin cat "$library"
}

row_no-registry() {
    "/usr/bin/python3" "$here/launcher_without_registry.py" >"$work/launcher.out" 2>&1 &
    helper_pid=$!
    local deadline=$((SECONDS + 10))
    until grep -q ready "$work/launcher.out"; do
        kill -0 "$helper_pid" 2>/dev/null || fail "the launcher without a registry ended: $(cat "$work/launcher.out")"
        ((SECONDS < deadline)) || fail "the launcher without a registry did not come up"
        sleep 0.1
    done
    start_program
    wait_plugin 15
    wait_said "registry does not answer" 15
    tree="none"
    notes="GLib's warnings kept off the error output"
    lines_allowed=1
}

row_bus-restarted() {
    start_on
    kill "$(a11y_bus_pid)"
    # The launcher ends with its bus; a screen reader's next question starts both again.
    local deadline=$((SECONDS + 10))
    while bus_has org.a11y.Bus; do
        ((SECONDS < deadline)) || fail "the launcher did not end with its bus"
        sleep 0.1
    done
    wait_said "accessibility bus went away" 10
    start_launcher
    wait_tree 15
    tree="back in $tree_seconds s"
    notes="once the launcher is back"
    lines_allowed=1
}

row_launcher-restarted() {
    local old_bus
    start_on
    old_bus=$(a11y_bus_pid)
    kill -KILL "$(launcher_pid)"
    local deadline=$((SECONDS + 10))
    while bus_has org.a11y.Bus; do
        ((SECONDS < deadline)) || fail "the killed launcher kept its name"
        sleep 0.1
    done
    start_launcher
    [[ $(a11y_bus_pid) != "$old_bus" ]] || fail "the new launcher's bus is the old one"
    wait_tree 15
    tree="back in $tree_seconds s"
    notes="on the new launcher's bus, the old one still running"
    lines_allowed=1
}

row_forged-status() {
    start_program
    start_launcher
    "${faults[@]}" forge-status "$app_pid" >/dev/null 2>"$work/forge.log" ||
        fail "could not send the forged status: $(cat "$work/forge.log")"
    sleep 2
    [[ $(libraries "$app_pid") != *pulley-atk* ]] || fail "a forged PropertiesChanged loaded the plug-in"
    tree="none"
    notes="the plug-in not loaded"
    lines_allowed=0
}

row_launcher-stopped() {
    start_launcher
    pause "$(launcher_pid)" "launcher"
    start_program
    tree="none"
    lines_allowed=0
}

row_session-bus-stalled() {
    rm -f "$work/stalling.socket"
    "/usr/bin/python3" "$here/stalling_bus.py" "$work/stalling.socket" "$DBUS_SESSION_BUS_ADDRESS" 1 \
        >"$work/stalling.out" 2>&1 &
    helper_pid=$!
    local deadline=$((SECONDS + 10))
    until grep -q ready "$work/stalling.out"; do
        ((SECONDS < deadline)) || fail "the stalling bus did not come up: $(cat "$work/stalling.out")"
        sleep 0.1
    done
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/stalling.socket" start_program
    tree="none"
    notes="SDL's connection answered, the watch's never"
    lines_allowed=0
}

row_session-bus-stopped() {
    start_program
    pause "$(session_bus_pid)" "session bus"
    tree="none"
    lines_allowed=0
}

row_bus-stopped-at-registration() {
    start_program
    start_launcher
    pause "$(a11y_bus_pid)" "accessibility bus"
    turn_on
    wait_plugin 15
    tree="none"
    notes="the plug-in's thread held in its registration"
    lines_allowed=0
}

row_bus-stopped-when-registered() {
    start_on
    pause "$(a11y_bus_pid)" "accessibility bus"
    tree="none"
    lines_allowed=0
}

# --- the row, then what every row must leave
tree="there" notes="" lines_allowed=0
"row_$row"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
scene_wait_at_rest 15
scene_click_moves_truck 15
quit_app 1 SIGTERM kill -TERM "$app_pid"
quit_cleanly "$app_status" "$work/app.log"
lines=$(grep -vc 'LeakSanitizer\|^$' "$work/app.log" || true)
((lines <= lines_allowed)) ||
    fail "the program wrote $lines lines, more than $lines_allowed: $(head -n 5 "$work/app.log")"
printf '  %-28s %-6s %-6s %-20s %-13s %s\n' "$row" "$lines" moved "$tree" \
    "0, ${quit_seconds} s" "$notes" >"$PULLEY_FAULT_RESULT"
step "PASS: $(tr -s ' ' <"$PULLEY_FAULT_RESULT")"
