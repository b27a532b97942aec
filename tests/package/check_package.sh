#!/usr/bin/env bash
# The Linux packages as a user gets them: the DEB names the SDL runtime libraries it needs
# and apt can satisfy them, recommends (not requires) the screen-reader bridge's, it and the TGZ
# install the same files (the program in bin/, its screen-reader plug-in in lib/pulley, its
# pictures in share/pulley/assets, a valid .desktop file whose icon is installed), and the
# installed program, started from elsewhere, finds its pictures and draws the page.
#
# Usage: check_package.sh PATH/TO/pulley_VERSION_ARCH.deb PATH/TO/pulley-VERSION-Linux.tar.gz
# KEEP_WORK=1 keeps the scratch root, screenshots and logs of a passing run.
set -euo pipefail

script=check_package
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"

[[ $# -eq 2 ]] || fail "usage: $0 PATH/TO/pulley.deb PATH/TO/pulley.tar.gz"
deb="$(realpath "$1")" tgz="$(realpath "$2")"
[[ -f $deb ]] || fail "no DEB at $deb"
[[ -f $tgz ]] || fail "no TGZ at $tgz"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
need dpkg-deb apt-get desktop-file-validate Xvfb xdotool import convert

xvfb_pid="" app_pid=""
trap stop_and_finish EXIT

# --- what the DEB asks of the system
[[ $(dpkg-deb -f "$deb" Package) == pulley ]] || fail "the DEB's package is not named pulley"
depends="$(dpkg-deb -f "$deb" Depends)"
# The Wayland host's client libraries are named too: they are the program's own needs, even
# though SDL's package brings them already.
for runtime in libsdl2-2.0-0 libpng16-16 libwayland-client0 libwayland-cursor0 libxkbcommon0; do
    grep -qE "(^|, )$runtime( |,|$)" <<<"$depends" || fail "the DEB does not depend on $runtime: $depends"
done
# Every dependency must exist in the archive (or be installed) at the versions it names.
apt-get install --simulate --no-install-recommends "$deb" </dev/null >"$work/apt.log" 2>&1 ||
    fail "apt cannot install the DEB: $(tail -n 5 "$work/apt.log")"
# The screen-reader plug-in's libraries are recommended, not required: the program runs without.
recommends="$(dpkg-deb -f "$deb" Recommends)"
for bridge in libatk-bridge2.0-0 at-spi2-core; do
    grep -qE "(^|, )$bridge( |,|$)" <<<"$recommends" || fail "the DEB does not recommend $bridge: $recommends"
done
grep -qE 'libatk|libglib|libgobject|libatspi' <<<"$depends" &&
    fail "the DEB depends on the screen-reader plug-in's libraries: $depends"
# Nothing of a GPU or of libdecor: the Wayland host paints in memory and draws its own frame.
grep -qE 'libegl|libgl1|libgles|libdecor|libwayland-egl' <<<"$depends" &&
    fail "the DEB depends on a GL, EGL or libdecor library: $depends"
step "the DEB depends on $depends, and apt can satisfy that; it recommends $recommends"

# --- the same files in both packages, where a Linux desktop looks for them: every picture of
# the source tree's assets/, in all its variants
pictures="$(cd "$here/../../assets" && find . -name '*.png' | sed 's|^\./|share/pulley/assets/|')"
icons="$(for size in 16 24 32 48 64 128 256 512; do echo "share/icons/hicolor/${size}x$size/apps/pulley.png"; done)"
# The AppStream id is the build's to choose (PULLEY_APPSTREAM_ID); check_metadata.sh checks it.
metainfo="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./usr/share/metainfo/||p' | grep . | head -n1 || true)"
[[ $metainfo == *.metainfo.xml ]] || fail "the DEB has no share/metainfo/ID.metainfo.xml"
expected="$(LC_ALL=C sort <<<"bin/pulley
lib/pulley/pulley-atk.so
share/applications/pulley.desktop
share/doc/pulley/changelog.gz
share/doc/pulley/copyright
$icons
share/icons/hicolor/scalable/apps/pulley.svg
share/lintian/overrides/pulley
share/man/man1/pulley.1.gz
share/metainfo/$metainfo
$pictures")"
deb_files="$(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./usr/||' | LC_ALL=C sort)"
[[ $deb_files == "$expected" ]] || fail "the DEB installs under /usr:
$deb_files
expected:
$expected"
tgz_top="$(basename "$tgz" .tar.gz)"
tgz_files="$(tar -tzf "$tgz" | grep -v '/$' | sed "s|^$tgz_top/||" | LC_ALL=C sort)"
[[ $tgz_files == "$expected" ]] || fail "the TGZ holds under $tgz_top/:
$tgz_files
expected:
$expected"

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop="$root/usr/share/applications/pulley.desktop"
desktop-file-validate "$desktop" || fail "pulley.desktop is not a valid desktop entry"
icon="$(sed -n 's/^Icon=//p' "$desktop")"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
[[ -f $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
    fail "the .desktop file's Icon=$icon names no installed hicolor icon"
[[ -x $root/usr/bin/$exec_name ]] || fail "the .desktop file's Exec=$exec_name names no installed program"
step "both packages hold the expected files; the .desktop file is valid and its icon installed"

# --- the installed program, started from elsewhere: it must find share/pulley/assets
source "$here/../lib/scene.sh"
scene_start_display
export SDL_VIDEODRIVER=x11
start_app "$work/app.log" "$root/usr/bin/pulley"
scene_find_window 30 --pid "$app_pid"
scene_wait_drawn 30
step "the installed program draws the page and its three pictures"
