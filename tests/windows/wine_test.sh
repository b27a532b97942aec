#!/usr/bin/env bash
# The Windows package as a user gets it: the ZIP holds the program, its two SDL DLLs, the
# pictures and the licences, and the program needs no other DLL of ours. Unzipped into a
# fresh folder and started from another one in a fresh Wine prefix inside Xvfb, it shows the
# page with its three pictures where the layout puts them, and a click on the truck sends the
# truck right.
#
# Usage: wine_smoke_test.sh PATH/TO/pulley-VERSION-win64.zip
# WINE_SMOKE_KEEP=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

fail() {
    echo "wine_smoke_test: FAIL: $*" >&2
    exit 1
}
step() { echo "wine_smoke_test: $* (${SECONDS} s)"; }

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley-VERSION-win64.zip"
zip="$(realpath "$1")"
[[ -f $zip ]] || fail "no package at $zip"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Debian's wine64 installs its loader outside PATH; the wine package would add a wrapper.
wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
objdump=x86_64-w64-mingw32-objdump
windres=x86_64-w64-mingw32-windres
for tool in "$wine" "$wineserver" Xvfb xdotool import convert cmake "$objdump" "$windres"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps-windows installs it)"
done

work="$(mktemp -d)"
xvfb_pid="" app_pid=""
export WINEPREFIX="$work/wineprefix"
cleanup() {
    local status=$?
    set +e  # every step of the cleanup runs, whatever the one before it returned
    # Ends the program and every Wine process of this prefix, and nothing else.
    [[ -d $WINEPREFIX ]] && "$wineserver" -k 2>/dev/null
    [[ -n $app_pid ]] && wait "$app_pid" 2>/dev/null
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$WINEPREFIX"
    if ((status != 0 || ${WINE_SMOKE_KEEP:-0})); then
        [[ -s $work/app.log ]] && { echo "--- program and Wine output:"; tail -n 40 "$work/app.log"; } >&2
        echo "wine_smoke_test: screenshots and logs kept in $work" >&2
    else
        rm -rf "$work"
    fi
    return "$status"
}
trap cleanup EXIT

# --- the package's contents
cmake -E chdir "$work" cmake -E tar xf "$zip" || fail "cannot unpack $zip"
folder="$(basename "$zip" .zip)"
app_dir="$work/$folder"
expected="assets/desk.png assets/massa.png assets/truckL.png licenses/SDL2.txt licenses/SDL2_image.txt pulley.exe SDL2.dll SDL2_image.dll"
contents="$(cd "$app_dir" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort -f | paste -sd' ')" ||
    fail "$zip does not unpack into a folder $folder/"
[[ $contents == "$expected" ]] ||
    fail "$folder/ holds: $contents; expected: $expected"

# A GUI program (no console window) that needs only the two DLLs beside it and Windows' own;
# a missed static link would need libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll.
headers="$("$objdump" -p "$app_dir/pulley.exe")"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "pulley.exe is not a GUI-subsystem program"
ours="$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | grep -viE \
    '^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|oleaut32|imm32|winmm|version|setupapi)\.dll$' |
    LC_ALL=C sort -f | paste -sd' ')"
[[ $ours == "SDL2.dll SDL2_image.dll" ]] || fail "pulley.exe needs these DLLs besides Windows': $ours"
# The manifest (resource type 24) that makes it per-monitor DPI aware, the icon and the
# version information are linked in.
resources="$("$windres" -i "$app_dir/pulley.exe" -O rc 2>/dev/null)" || fail "cannot read pulley.exe's resources"
grep -q '^1 24 /\* RT_MANIFEST' <<<"$resources" || fail "pulley.exe has no application manifest"
grep -q 'PerMonitorV2' <<<"$resources" || fail "pulley.exe's manifest does not ask for per-monitor v2 DPI awareness"
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "pulley.exe has no icon"
grep -q 'VALUE "ProductVersion"' <<<"$resources" || fail "pulley.exe has no version information"
step "package contents and pulley.exe's imports and resources are as expected"

# --- a fresh Wine prefix inside a private X server
source "$here/../package/scene.sh"
scene_start_display
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: the program needs neither .NET nor HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
timeout 180 "$wine" wineboot -u >"$work/wineboot.log" 2>&1 || fail "wineboot -u failed: $(tail -n 5 "$work/wineboot.log")"
timeout 60 "$wineserver" -w || fail "Wine did not settle after creating its prefix"
step "fresh Wine prefix ready"

# --- the program, started from another folder so it must find its pictures beside itself
mkdir "$work/elsewhere"
(cd "$work/elsewhere" && exec "$wine" "$app_dir/pulley.exe") >"$work/app.log" 2>&1 &
app_pid=$!
# Wine names the window's class after the executable.
scene_find_window 120 --classname pulley.exe
step "window at +$wx+$wy, ${w}x${h}"
scene_wait_drawn 60
step "page colour and the three pictures in place"
scene_click_moves_truck 30
step "a click on the truck sent it right ($truck_trail)"
step "PASS"
