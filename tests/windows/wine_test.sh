#!/usr/bin/env bash
# The Windows packages as users and administrators get them, under Wine in a private X server:
#   - the ZIP holds the program, its two SDL DLLs, the pictures and the licences, and the
#     program needs no other DLL of ours;
#   - unzipped into a folder named in Latin-1, Cyrillic and CJK letters with spaces, into a
#     folder whose path is over 200 characters long, and into a read-only folder, it draws the
#     page and its three pictures where the layout puts them, a click (or Space) sends the
#     truck right, and closing the window ends it with status 0; a missing picture is reported
#     with the whole folder it was looked for in;
#   - F11 and Alt+Enter make the window cover the screen, the scene rescaled, and Esc or
#     Alt+Enter again return it to its place;
#   - screen readers find the window's two buttons through MSAA (names, roles, places, pressed
#     state, focus events) and UI Automation's flat API (names, control types), and MSAA's
#     default action on the truck sends it right;
#   - at 144 DPI (150 %) the whole window, frame included, is on the 1600 x 900 screen, and
#     the pictures are drawn as sharp as at 100 %;
#   - the MSI installs silently for all users into Program Files with a Start-menu shortcut
#     and a Programs and Features entry; the program started from that shortcut works; a newer
#     MSI replaces it, and the older one then refuses to go over it; a silent uninstall leaves
#     nothing behind.
# One Wine prefix serves every check: a fresh one costs about 15 s.
#
# Usage: wine_test.sh ZIP MSI NEWER_MSI
#   NEWER_MSI is the same package at a higher version, for the major upgrade.
# KEEP_WORK=1 keeps the screenshots and logs of a passing run.
set -euo pipefail

script=wine_test
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 3 ]] || fail "usage: $0 ZIP MSI NEWER_MSI"
zip="$(realpath "$1")" msi="$(realpath "$2")" newer_msi="$(realpath "$3")"
for package in "$zip" "$msi" "$newer_msi"; do
    [[ -f $package ]] || fail "no package at $package"
done
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

objdump=x86_64-w64-mingw32-objdump
windres=x86_64-w64-mingw32-windres
cxx=x86_64-w64-mingw32-g++-posix
need Xvfb xdotool import convert cmake msiinfo unshare "$objdump" "$windres" "$cxx"

xvfb_pid=""
source "$here/../lib/scene.sh"
source "$here/wine.sh"
source "$here/../lib/keyboard.sh"
source "$here/screen_readers.sh"
cleanup() {
    local status=$?
    set +e  # every step of the cleanup runs, whatever the one before it returned
    [[ -d $WINEPREFIX ]] && wine_end_all
    stop "$xvfb_pid"
    ((EUID == 0)) || chmod -R u+w "$work"  # the read-only folder
    rm -rf "$WINEPREFIX"
    finish "$status" "$app_log"
    return "$status"
}
trap cleanup EXIT

# --- the ZIP's contents
folder="$(basename "$zip" .zip)"
unzipped="$work/Zoë Ünïcode/Пример/数据 文件夹"
mkdir -p "$unzipped"
cmake -E chdir "$unzipped" cmake -E tar xf "$zip" || fail "cannot unpack $zip"
app_dir="$unzipped/$folder"
# Every picture of the source tree's assets/, in all its variants, the program's own files, and
# the licence texts the component list names for the Windows packages.
expected="$( (cd "$here/../../assets" && find . -name '*.png' | sed 's|^\./|assets/|'
    python3 "$here/../../packaging/components.py" texts windows | sed 's|^|licenses/|'
    printf '%s\n' licenses/README.txt pulley.exe SDL2.dll SDL2_image.dll) |
    LC_ALL=C sort -f | paste -sd' ')"
files_of() { (cd "$1" 2>/dev/null && find . -type f | sed 's|^\./||' | LC_ALL=C sort -f | paste -sd' '); }
contents="$(files_of "$app_dir")" || fail "$zip does not unpack into a folder $folder/"
[[ $contents == "$expected" ]] || fail "$folder/ holds: $contents; expected: $expected"

# A GUI program (no console window) that needs only the two DLLs beside it and Windows' own;
# a missed static link would need libstdc++-6.dll, libgcc_s_seh-1.dll or libwinpthread-1.dll.
headers="$("$objdump" -p "$app_dir/pulley.exe")"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "pulley.exe is not a GUI-subsystem program"
ours="$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | grep -viE \
    '^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ole32|oleaut32|imm32|winmm|version|setupapi)\.dll$' |
    LC_ALL=C sort -f | paste -sd' ')"
[[ $ours == "SDL2.dll SDL2_image.dll" ]] || fail "pulley.exe needs these DLLs besides Windows': $ours"
# The manifest (resource type 24) that makes it per-monitor DPI aware and its code page UTF-8,
# the icon and the version information are linked in.
resources="$("$windres" -i "$app_dir/pulley.exe" -O rc 2>/dev/null)" || fail "cannot read pulley.exe's resources"
grep -q '^1 24 /\* RT_MANIFEST' <<<"$resources" || fail "pulley.exe has no application manifest"
grep -q 'PerMonitorV2' <<<"$resources" || fail "pulley.exe's manifest does not ask for per-monitor v2 DPI awareness"
grep -q 'activeCodePage.*UTF-8' <<<"$resources" || fail "pulley.exe's manifest does not ask for UTF-8 as its code page"
grep -q 'RT_GROUP_ICON' <<<"$resources" || fail "pulley.exe has no icon"
grep -q 'VALUE "ProductVersion"' <<<"$resources" || fail "pulley.exe has no version information"
copyright="$(grep -m1 '^Copyright ' "$here/../../LICENSE")"
grep -qF "VALUE \"LegalCopyright\", \"$copyright\"" <<<"$resources" ||
    fail "pulley.exe's version information does not say $copyright"
step "ZIP contents and pulley.exe's imports and resources are as expected"

# --- the MSI's tables: what msiexec will do, read without Windows
# table MSI NAME: a table, tab-separated. Exporting writes a table's binary streams (icons) into
# a folder named after it, so that happens in the scratch folder.
table() { (cd "$work" && msiinfo export "$1" "$2" | tr -d '\r'); }
property() { table "$1" Property | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
version="$(property "$msi" ProductVersion)"
product="$(property "$msi" ProductName)"
publisher="$(property "$msi" Manufacturer)"
upgrade_code="$(property "$msi" UpgradeCode)"
[[ $(basename "$msi") == *"-$version-"* ]] || fail "$(basename "$msi") holds version $version"
[[ -n $product && -n $publisher ]] || fail "the MSI names no product or no manufacturer"
[[ $(property "$msi" ALLUSERS) == 1 ]] || fail "the MSI does not install for all users (ALLUSERS)"
msiinfo suminfo "$msi" | grep -q '^Template: x64;' || fail "the MSI is not a 64-bit package"
msiinfo suminfo "$msi" | grep -q "^Comments: .*$copyright" || fail "the MSI's summary does not say $copyright"
icon="$(property "$msi" ARPPRODUCTICON)"
table "$msi" Icon | cut -f1 | grep -qxF "$icon" ||
    fail "Programs and Features would show no icon: ARPPRODUCTICON is '$icon'"
[[ -z $(table "$msi" CustomAction | tail -n +4) ]] || fail "the MSI has custom actions"
[[ $(property "$newer_msi" UpgradeCode) == "$upgrade_code" ]] ||
    fail "the newer MSI has another UpgradeCode, so it would not replace this one"
table "$msi" Upgrade | grep -qF "$upgrade_code" || fail "the MSI does not look for older versions to replace"
newer_version="$(property "$newer_msi" ProductVersion)"
step "MSI: $product $version by $publisher, per-machine, x64, no custom actions, UpgradeCode $upgrade_code"

# --- a fresh Wine prefix inside a private X server, and a probe that asks Windows where the
# program's window is
scene_start_display
"$cxx" -std=c++20 -O1 -static -o "$work/window_probe.exe" "$here/window_probe.cpp" ||
    fail "cannot build window_probe.exe"
"$cxx" -std=c++20 -O1 -static -o "$work/accessibility_probe.exe" "$here/accessibility_probe.cpp" \
    -loleacc -lole32 -loleaut32 -luuid || fail "cannot build accessibility_probe.exe"
wine_boot
step "fresh Wine prefix ready"

# --- the ZIP, unzipped into a folder named in three scripts
wine_run_and_check unicode 120 "$wine" "$app_dir/pulley.exe"
wine_check_frame
outline_at_100="$(scene_outline_width desk_left_leg)"
[[ $outline_at_100 != none ]] || fail "no outline of the desk's left leg found at 100 %"
cp "$work/shot.png" "$work/shot-100.png"
wine_stop
step "from $(wine_path "$app_dir"): drawn, frame inside the work area ($frame_outer), a click sent the truck right ($truck_trail)"

# --- from a path longer than 200 characters (still below Windows' 260 for its files)
long_dir="$work/Zoë Ünïcode"
while (($(wine_path "$long_dir/$folder" | wc -m) <= 210)); do
    long_dir+="/folder with a long name"
done
mkdir -p "$long_dir"
cp -a "$app_dir" "$long_dir/"
wine_start long-path "$wine" "$long_dir/$folder/pulley.exe"
scene_find_window 60 --classname pulley.exe
scene_wait_drawn 60
# The keys, here: Space acts as a tap on the truck; F11, and Alt+Enter as on Windows, make the
# window cover the screen with the scene rescaled, and Esc or Alt+Enter again put it back where
# it was. Without a window manager the keys go to the window under the pointer. A window put
# back at its former size got a blank surface from SDL that looked like the old one, so it
# showed black but for the moving pictures, about every other time: three round trips.
xdotool mousemove --sync $(scene_point ${scene_page[right_of_desk]})
scene_truck_moves_after 30 "Space" xdotool key space
wine_frame
windowed_frame=$frame_outer windowed_client=$frame_client
read -r screen_w screen_h <<<"$(xdotool getdisplaygeometry)"
for keys in "F11 Escape" "alt+Return alt+Return" "F11 Escape"; do
    read -r enter leave <<<"$keys"
    xdotool key "$enter"
    wine_wait_client "0 0 $screen_w $screen_h" "$enter"
    scene_wait_drawn 10 'desk_*'
    xdotool key "$leave"
    wine_wait_client "$windowed_client" "$leave after $enter"
    [[ $frame_outer == "$windowed_frame" ]] ||
        fail "$leave after $enter: the window with its frame is at $frame_outer, not $windowed_frame as before"
    scene_wait_drawn 10 'desk_*'
done
wine_stop
step "from a path of $(($(wine_path "$long_dir/$folder" | wc -m) - 1)) characters: drawn; Space sent the truck right ($truck_trail); F11 and Esc, Alt+Enter twice, F11 and Esc: full screen at ${screen_w}x$screen_h and back to $windowed_frame"

# --- the keyboard alone: the focus ring, Tab and Space, the blank screen (keys go to the window
# under the pointer, which the round's click leaves on the bare page)
wine_start keyboard "$wine" "$app_dir/pulley.exe"
scene_find_window 60 --classname pulley.exe
scene_wait_drawn 60
xdotool mousemove --sync $(scene_point ${scene_page[right_of_desk]})
keyboard_round
wine_stop
step "the keyboard alone works as on Linux"

# --- screen readers: the buttons as NVDA and JAWS (MSAA) and Narrator (UI Automation) ask for
# them. Wine 8 has no IUIAutomation client and no UI Automation events, and its flat API's
# Invoke is a stub: those, and the speech of real screen readers, are not checked here.
wine_start screen-readers "$wine" "$app_dir/pulley.exe"
scene_find_window 60 --classname pulley.exe
scene_wait_drawn 60
xdotool mousemove --sync $(scene_point ${scene_page[right_of_desk]})
a11y_msaa_wait 20 "at rest" truck_rest mass_rest no
step "MSAA at rest: the client area Pulley, push buttons Truck and Mass where they are drawn, not pressed, default action Press"
a11y_focus_event_after 1 xdotool key Tab
a11y_focus_event_after 2 xdotool key Tab
[[ $(a11y_probe msaa | awk '$1 == "button" && $5 ~ /focused/ { print $3 }') == Mass ]] ||
    fail "after Tab, Tab MSAA has not the mass focused: $(a11y_probe msaa | paste -sd' ')"
step "Tab, Tab: MSAA focus events for the truck, then the mass, which MSAA then has focused"
scene_truck_moves_after 30 "MSAA's default action on the truck" a11y_probe press 1
a11y_msaa_wait 20 "after the default action" truck_moved mass_moved yes
scene_shot
cp "$work/shot.png" "$work/shot-screen-readers.png"
step "MSAA's default action on the truck sent it right ($truck_trail); both buttons then pressed, where they are drawn"
read -r truck_x truck_y <<<"$(scene_point ${scene_tap[truck]})"
truck_x=$((truck_x + $(a11y_box truck_moved | cut -d' ' -f1) - $(a11y_box truck_rest | cut -d' ' -f1)))
xdotool mousemove --sync "$truck_x" "$truck_y" click 1
a11y_msaa_wait 20 "after a tap on the truck" truck_rest mass_rest no
step "a tap brought them back: MSAA has both unpressed, at rest"
uia="$(a11y_probe uia)" || fail "UI Automation's flat API failed: $(tail -n 1 "$work/accessibility_probe.log")"
if grep -q '^uia-missing' <<<"$uia"; then
    step "UI Automation: this Wine lacks $(sed -n 's/^uia-missing //p' <<<"$uia" | paste -sd' '); not checked"
else
    names="$(awk '$1 == "uia" { print $2 }' <<<"$uia" | paste -sd,)"
    types="$(awk '$1 == "uia" && NR > 1 { print $3 }' <<<"$uia" | paste -sd,)"
    [[ $names == "Pulley,Truck,Mass" ]] || fail "UI Automation finds the window and below it: $names, not Pulley,Truck,Mass"
    [[ $types == "50000,50000" ]] || fail "UI Automation's control types of Truck and Mass are $types, not Button (50000)"
    step "UI Automation: the window Pulley, below it Truck and Mass, both Buttons"
fi
grep -qF 'screen readers:' "$app_log" &&
    fail "the screen-reader bridge reported: $(grep -F 'screen readers:' "$app_log" | head -n 1)"
wine_stop

# --- from a read-only folder: the program writes nothing, so it must not need to. Root
# writes through any permission, so for root the folder is mounted read-only in a mount
# namespace of its own, with a Wine server of its own inside it.
read_only='dir=$1
shift
if [ "$(id -u)" = 0 ]; then
    mount --bind "$dir" "$dir" && mount -o remount,bind,ro "$dir" ||
        { echo "cannot mount $dir read-only: unshare and mount need CAP_SYS_ADMIN" >&2; exit 90; }
else
    chmod -R a-w "$dir"
fi
if touch "$dir/written" 2>/dev/null; then echo "$dir is still writable" >&2; exit 91; fi
exec "$@"'
namespace=()
((EUID == 0)) && namespace=(unshare --mount --propagation private)
wine_end_all
wine_start read-only "${namespace[@]}" bash -c "$read_only" read_only "$app_dir" "$wine" "$app_dir/pulley.exe"
scene_find_window 60 --classname pulley.exe
scene_wait_drawn 60
scene_click_moves_truck 30
wine_stop
wine_end_all  # and the Wine server that sees the folder read-only
((EUID == 0)) || chmod -R u+w "$app_dir"
step "from a read-only folder: drawn, the truck moved"

# --- a missing picture is reported with the whole folder, as Windows names it
bare="$work/Zoë Ünïcode/Пример/без картинок"
mkdir -p "$bare"
cp "$app_dir"/*.exe "$app_dir"/*.dll "$bare/"
wine_start no-pictures "$wine" "$bare/pulley.exe"
report="cannot load picture assets/desk.png: no such file (looked in $(wine_path "$bare/assets"))"
deadline=$((SECONDS + 60))
until grep -qF "$report" "$app_log"; do
    kill -0 "$app_pid" 2>/dev/null || fail "the program without pictures exited: $(cat "$app_log")"
    ((SECONDS < deadline)) || fail "no report naming the whole folder within 60 s; stderr: $(cat "$app_log")"
    sleep 0.2
done
wine_stop
step "without pictures it says: $report"

# --- the MSI: silent install for all users
program_files="$WINEPREFIX/drive_c/Program Files/$product"
installed_exe="C:\\Program Files\\$product\\pulley.exe"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# Windows puts a per-machine package's shortcut in the common Start menu; Wine puts it in the
# user's.
shortcuts=()
for menu in "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs" \
    "$WINEPREFIX/drive_c/users/"*"/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"; do
    [[ -d $menu ]] && shortcuts+=("$menu/$product.lnk")
done
((${#shortcuts[@]} == 2)) || fail "the prefix has ${#shortcuts[@]} Start menus, not the common and the user's"
msiexec() { timeout 120 "$wine" msiexec "$@" >>"$work/msiexec.log" 2>&1; }
# registered_value NAME: the value NAME of every product registered as $product, one a line.
registered_value() {
    "$wine" reg query "$1" /s 2>/dev/null | tr -d '\r' | awk -v name="$2" -v product="$product" '
        /^HKEY/ { if (found != "" && mine) print found; found = ""; mine = 0; next }
        NF >= 3 {
            key = $1; value = $0; sub(/^ *[^ ]+ +[^ ]+ +/, "", value)
            if (key == "DisplayName" || key == "ProductName") mine = mine || value == product
            if (key == name) found = value
        }
        END { if (found != "" && mine) print found }'
}
# registered_as KEY NAME VALUE: whether registered_value comes to be VALUE (one a line; empty for
# none) within 10 s. A query right after msiexec has returned was seen, once in a loaded run, to
# come back without the value a second query found.
registered_as() {
    local tries
    for ((tries = 0; tries < 20; tries++)); do
        [[ $(registered_value "$1" "$2") == "$3" ]] && return 0
        sleep 0.5
    done
    return 1
}

msiexec /i "$(wine_path "$msi")" /qn || fail "msiexec /i $(basename "$msi") /qn failed: $(tail -n 5 "$work/msiexec.log")"
[[ $(files_of "$program_files") == "$expected" ]] ||
    fail "Program Files\\$product holds: $(files_of "$program_files"); expected: $expected"
registered_as "$uninstall_key" DisplayVersion "$version" ||
    fail "Programs and Features shows version '$(registered_value "$uninstall_key" DisplayVersion)', not $version"
[[ $(registered_value "$uninstall_key" Publisher) == "$publisher" ]] || fail "Programs and Features shows no publisher"
product_icon="$(registered_value 'HKLM\Software\Classes\Installer\Products' ProductIcon)"
product_icon_file="$WINEPREFIX/drive_c/$(tr '\\' '/' <<<"${product_icon#C:\\}")"
[[ -n $product_icon && -s $product_icon_file ]] ||
    fail "Programs and Features has no icon: ProductIcon is '$product_icon'"
shortcut=""
for candidate in "${shortcuts[@]}"; do [[ -f $candidate ]] && shortcut=$candidate; done
[[ -n $shortcut ]] || fail "no Start-menu shortcut $product.lnk"
grep -qaF "$installed_exe" "$shortcut" || fail "$product.lnk does not point at $installed_exe"
step "MSI installed: files in Program Files\\$product, entry $version by $publisher with its icon, shortcut ${shortcut#"$WINEPREFIX/drive_c/"}"

# The installed program, started as a user starts it: from its Start-menu shortcut.
wine_start shortcut "$wine" start /unix "$shortcut"
wine_adopt_window 120
[[ $command_line == "$installed_exe"* ]] || fail "the shortcut started '$command_line', not $installed_exe"
scene_find_window 60 --classname pulley.exe
scene_wait_drawn 60
scene_click_moves_truck 30
wine_stop
step "the shortcut starts $installed_exe: drawn, the truck moved"

# --- a newer MSI replaces the installed one (major upgrade)
msiexec /i "$(wine_path "$newer_msi")" /qn || fail "msiexec /i $(basename "$newer_msi") /qn failed"
registered_as "$uninstall_key" DisplayVersion "$newer_version" ||
    fail "after the upgrade Programs and Features lists: $(registered_value "$uninstall_key" DisplayVersion | paste -sd' ')"
[[ $(files_of "$program_files") == "$expected" ]] || fail "after the upgrade Program Files\\$product holds: $(files_of "$program_files")"
msiexec /i "$(wine_path "$msi")" /qn && fail "MSI $version installed over the newer $newer_version"
registered_as "$uninstall_key" DisplayVersion "$newer_version" ||
    fail "after refusing the older MSI, Programs and Features lists: $(registered_value "$uninstall_key" DisplayVersion | paste -sd' ')"
step "MSI $newer_version replaced $version: one entry, the same files; $version then refuses to install over it"

# --- a silent uninstall leaves nothing behind
msiexec /x "$(wine_path "$newer_msi")" /qn || fail "msiexec /x $(basename "$newer_msi") /qn failed"
[[ ! -e $program_files ]] || fail "after uninstalling, Program Files\\$product still holds: $(find "$program_files" | head)"
for candidate in "${shortcuts[@]}"; do [[ ! -e $candidate ]] || fail "after uninstalling, $candidate is still there"; done
registered_as "$uninstall_key" DisplayVersion "" || fail "after uninstalling, Programs and Features still lists $product"
[[ -z $(registered_value 'HKLM\Software\Classes\Installer\Products' ProductIcon) ]] ||
    fail "after uninstalling, Windows Installer still has $product registered"
[[ ! -e $product_icon_file ]] || fail "after uninstalling, the cached icon $product_icon is still there"
step "MSI uninstalled: no files, shortcut or registration left"

# --- at 150 % (144 DPI): the window fits, frame included, and is drawn at device resolution
# Wine's processes read the setting as they start, the desktop's too: all of them start again.
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null ||
    fail "cannot set Wine to 144 DPI"
wine_end_all
scene_window_size=""
wine_start dpi-144 "$wine" "$app_dir/pulley.exe"
scene_find_window 120 --classname pulley.exe
wine_check_frame
((frame_dpi == 144)) || fail "the window is at $frame_dpi DPI, not 144"
scene_wait_drawn 60
scene_click_moves_truck 30
outline_at_144="$(scene_outline_width desk_left_leg)"
cp "$work/shot.png" "$work/shot-144.png"
# A picture drawn at device resolution steps from page to outline in about as many pixels at
# any scale; one drawn at 100 % and stretched takes 1.5 times as many, or more.
awk -v sharp="$outline_at_144" -v reference="$outline_at_100" \
    'BEGIN { exit !(sharp != "none" && sharp < reference * 144 / 96) }' ||
    fail "at 144 DPI the desk's outline takes $outline_at_144 px to step from the page, at 100 % $outline_at_100 px: drawn blurred"
wine_stop
step "at 144 DPI: window ${w}x$h, frame $frame_outer inside $frame_work; outline step $outline_at_144 px (at 100 %: $outline_at_100 px); the truck moved"

step "PASS"
