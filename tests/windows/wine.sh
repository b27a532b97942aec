# Sourced by wine_test.sh after tests/lib/checks.sh and tests/lib/scene.sh: one Wine prefix in
# the private X server, and pulley started, looked at and closed in it. The caller builds
# tests/windows/window_probe.cpp into work/window_probe.exe.

# Debian's wine64 installs its loader outside PATH; the wine package would add a wrapper.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

export WINEPREFIX="$work/wineprefix"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the program needs neither .NET nor HTML. No menu
# builder: shortcuts made inside the prefix must not turn into menu entries and icons of the
# Linux user running the test.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine names Unix files in the locale's character set; the folders here are named in UTF-8.
export LC_ALL=C.UTF-8

app_pid="" app_log="$work/app.log"

# wine_path UNIX_PATH: the path as Windows programs under Wine see it.
wine_path() {
    local path=${1//\//\\}
    echo "Z:$path"
}

# wine_boot: a fresh prefix; about 15 s, so every check shares this one.
wine_boot() {
    timeout 180 "$wine" wineboot -u >"$work/wineboot.log" 2>&1 ||
        fail "wineboot -u failed: $(tail -n 5 "$work/wineboot.log")"
    timeout 60 "$wineserver" -w || fail "Wine did not settle after creating its prefix"
}

# wine_end_all: ends every Wine process of this prefix and the server, and nothing else.
wine_end_all() {
    "$wineserver" -k 2>/dev/null
    timeout 30 "$wineserver" -w 2>/dev/null
    app_pid=""
    return 0
}

# wine_start NAME COMMAND...: start_app with the output in app-NAME.log, which app_log names.
wine_start() {
    app_log="$work/app-$1.log"
    shift
    start_app "$app_log" "$@"
}

# wine_adopt_window SECONDS: for a program that something else started (a shortcut): waits for
# its window, sets app_pid to the window's process and command_line to its command line.
wine_adopt_window() {
    local deadline=$((SECONDS + $1)) wid=""
    until [[ -n $wid ]]; do
        ((SECONDS < deadline)) || fail "no visible window of the program within $1 s"
        sleep 0.2
        wid="$(xdotool search --onlyvisible --classname pulley.exe 2>/dev/null | head -n1 || true)"
    done
    app_pid="$(xdotool getwindowpid "$wid")" || fail "cannot tell which process owns the window"
    command_line="$(tr '\0' ' ' <"/proc/$app_pid/cmdline")"
}

# wine_stop: closes the program's window as its close button does, and waits until the
# program has ended and its window is gone, so the next run cannot be mistaken for it. A
# program that this shell started must end with status 0.
wine_stop() {
    local deadline
    quit_app 20 "the close request" "$wine" "$work/window_probe.exe" close
    ((app_status == 0)) || fail "the program ended with status $app_status when its window was closed"
    deadline=$((SECONDS + 20))
    while xdotool search --onlyvisible --classname pulley.exe >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "the program's window is still shown 20 s after it ended"
        sleep 0.2
    done
}

# wine_run_and_check NAME SECONDS COMMAND...: starts the program, waits for its window (sets
# wx, wy, w, h), its page and pictures, and for a click on the truck to send it right.
wine_run_and_check() {
    local name=$1 limit=$2
    shift 2
    wine_start "$name" "$@"
    scene_find_window "$limit" --classname pulley.exe
    scene_wait_drawn "$limit"
    scene_click_moves_truck 30
}

# wine_frame: where Windows has the program's window, in device pixels; sets frame_outer,
# frame_client, frame_work ("LEFT TOP RIGHT BOTTOM" each) and frame_dpi.
wine_frame() {
    local line deadline=$((SECONDS + 20))
    until line="$("$wine" "$work/window_probe.exe" 2>/dev/null | tr -d '\r')" && [[ $line == window* ]]; do
        ((SECONDS < deadline)) || fail "window_probe.exe found no window of the program"
        sleep 0.5
    done
    read -r _ l t r b _ cl ct cr cb _ wl wt wr wb _ frame_dpi <<<"$line"
    frame_outer="$l $t $r $b" frame_client="$cl $ct $cr $cb" frame_work="$wl $wt $wr $wb"
}

# wine_check_frame: the whole window, frame included, lies in the work area, and the drawing
# area Windows reports is the X window that the screenshots read.
wine_check_frame() {
    local l t r b cl ct cr cb wl wt wr wb
    wine_frame
    read -r l t r b <<<"$frame_outer"
    read -r cl ct cr cb <<<"$frame_client"
    read -r wl wt wr wb <<<"$frame_work"
    ((l >= wl && t >= wt && r <= wr && b <= wb)) ||
        fail "the window with its frame ($frame_outer) reaches out of the work area ($frame_work)"
    ((cl == wx && ct == wy && cr - cl == w && cb - ct == h)) ||
        fail "Windows has the drawing area at $frame_client, X at ${w}x$h+$wx+$wy"
}

# wine_wait_client "LEFT TOP RIGHT BOTTOM" WHAT: waits until Windows has the program's drawing
# area there (wine_frame), then sets wx, wy, w, h to it.
wine_wait_client() {
    local deadline=$((SECONDS + 20)) l t r b
    until wine_frame && [[ $frame_client == "$1" ]]; do
        ((SECONDS < deadline)) || fail "$2: the drawing area is at $frame_client, not $1"
        sleep 0.5
    done
    read -r l t r b <<<"$frame_client"
    wx=$l wy=$t w=$((r - l)) h=$((b - t))
}
