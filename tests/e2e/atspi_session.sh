# Sourced first by the checks that look at the program as a screen reader does
# (screen_reader_test.sh, screen_reader_faults_test.sh): a session of their own, and what they
# read of the program and the buses (these need checks.sh, sourced after).

# in_private_session SCRIPT ARGS...: runs SCRIPT with ARGS on a session bus of its own
# (dbus-run-session) with a runtime folder of its own, with PULLEY_TEST_PRIVATE_BUS set, and
# returns its status. The runtime
# folder holds the accessibility bus's socket (else the launcher puts it in ~/.cache/at-spi/,
# shared with every other session of the user) and libatk-bridge's own; whatever of the
# session still runs afterwards (an accessibility bus whose launcher was killed) is ended by the
# folder it names. The launcher keeps IsEnabled in GSettings: in memory, so that turning it on
# neither lasts beyond the check nor depends on the user's settings.
in_private_session() {
    command -v dbus-run-session >/dev/null ||
        { echo "${script:-check}: dbus-run-session is not installed (the deps scripts install it)" >&2; exit 1; }
    local runtime status=0
    runtime="$(mktemp -d)"
    chmod 700 "$runtime"
    env -u AT_SPI_BUS_ADDRESS -u NO_AT_BRIDGE -u DBUS_SESSION_BUS_ADDRESS PULLEY_TEST_PRIVATE_BUS=1 \
        GSETTINGS_BACKEND=memory XDG_RUNTIME_DIR="$runtime" \
        dbus-run-session -- bash "$@" || status=$?
    pkill -KILL -f -- "$runtime/" 2>/dev/null || true
    rm -rf "$runtime"
    return "$status"
}

# libraries PID: which of GLib's, ATK's and our plug-in's libraries the process has mapped.
libraries() {
    awk '$6 ~ /\/(libglib|libgobject|libgio|libatk|pulley-atk)[^/]*$/ { print $6 }' "/proc/$1/maps" | sort -u
}

# switches PID: "TID NAME COUNT" a thread, COUNT its voluntary and involuntary context switches.
switches() {
    local task
    for task in /proc/"$1"/task/*; do
        awk -v tid="${task##*/}" -v name="$(tr ' ' _ <"$task/comm")" \
            '/ctxt_switches/ { n += $2 } END { print tid, name, n }' "$task/status" 2>/dev/null || true
    done
}

# wakeups_at_rest PID SECONDS: "TID NAME WAKEUPS" for each thread that was switched to over
# SECONDS at rest.
wakeups_at_rest() {
    local before after
    before="$(switches "$1")"
    sleep "$2"
    after="$(switches "$1")"
    join <(sort <<<"$before") <(sort <<<"$after") | awk '$4 - $3 > 0 { print $1, $2, $4 - $3 }'
}

bus_has() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.NameHasOwner "string:$1" | grep -q 'boolean true'
}

# start_launcher: has the session bus start the accessibility bus launcher, and the launcher its
# bus, as a screen reader's first question does.
start_launcher() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
        >"$work/launcher.log" 2>&1 || fail "the accessibility bus launcher did not start: $(cat "$work/launcher.log")"
}

# turn_on: sets IsEnabled, as a screen reader does (the launcher says so in PropertiesChanged).
turn_on() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:true \
        >"$work/enable.log" 2>&1 || fail "could not set IsEnabled: $(cat "$work/enable.log")"
}

# wait_plugin SECONDS: until the program (app_pid) has mapped its plug-in.
wait_plugin() {
    local deadline=$((SECONDS + $1))
    until libraries "$app_pid" | grep -q pulley-atk; do
        ((SECONDS < deadline)) || fail "IsEnabled set, yet no plug-in loaded within $1 s: $(tail -n 3 "$work/app.log")"
        sleep 0.1
    done
}

# wait_tree SECONDS: until AT-SPI shows the program's tree (into $work/tree.txt); sets
# tree_seconds to how long that took.
wait_tree() {
    local started=$EPOCHREALTIME deadline=$((SECONDS + $1))
    until "${client[@]}" tree >"$work/tree.txt" 2>"$work/client.log"; do
        ((SECONDS < deadline)) || fail "no accessible tree within $1 s: $(tail -n 3 "$work/client.log")"
        sleep 0.2
    done
    tree_seconds=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
}
