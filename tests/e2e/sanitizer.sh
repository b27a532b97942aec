# Sourced by the end-to-end checks after scene.sh: how they start the program, and how they
# judge its exit. A sanitizer build of pulley reports leaks when it exits: those of system
# libraries are excused, so the program's own still fail the check.

# sanitizer_env APP: sets app_env, the environment to start APP with (empty unless APP is a
# sanitizer build).
sanitizer_env() {
    app_env=()
    if ldd "$1" 2>/dev/null | grep -q libasan; then
        app_env+=("LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp")
    fi
}

# e2e_start APP: starts APP from a folder of its own on the X11 driver (a desktop session's own
# video driver choice must not leak in), with the sanitizer's environment when it is a
# sanitizer build, and waits for its window (wid, wx, wy, w, h).
e2e_start() {
    export SDL_VIDEODRIVER=x11
    sanitizer_env "$1"
    start_app "$work/app.log" env "${app_env[@]}" "$1"
    scene_find_window 20 --pid "$app_pid"
}

# quit_cleanly STATUS LOG: fails unless the program quit with STATUS 0. One leak is excused
# here that lsan.supp cannot always catch: libdbus's, when the sanitizer's unwinder loses the
# stack right after libdbus (it keeps no frame pointers) and the report names no module to
# suppress by beyond it. A leak with any frame of the program's own still fails.
quit_cleanly() {
    local status=$1 log=$2
    ((status == 0)) && return 0
    if grep -q 'LeakSanitizer: detected memory leaks' "$log" && awk '
        /^(Direct|Indirect) leak/ { blocks++; inside = 1; next }
        inside && /^ *#0 / { next }
        inside && /^ *#[0-9]+ / {
            if ($0 ~ /libdbus-1\.so/) dbus[blocks] = 1
            else if ($0 !~ /<unknown module>/) other = 1
            next
        }
        { inside = 0 }
        END {
            for (b = 1; b <= blocks; b++) if (!dbus[b]) other = 1
            exit !(blocks > 0 && !other)
        }' "$log" && ! grep -q 'ERROR: AddressSanitizer\|runtime error' "$log"; then
        step "excused at exit: a leak inside libdbus whose stack the sanitizer lost"
        return 0
    fi
    fail "the program exited with status $status after SIGTERM"
}
