#!/usr/bin/env bash
# The Linux package as Debian's tools and software centres read it: lintian finds no error and
# no warning (each override it is told to skip is explained by a comment right above it),
# appstreamcli passes the AppStream metadata and the tree it sits in, the metadata says what a
# software centre lists (a reverse-DNS id that names its file, the installed .desktop file as
# its launchable, Education and Science, keywords, a screenshot, a content rating), and every
# hicolor icon is as large as its folder says.
#
# Usage: check_metadata.sh PATH/TO/pulley_VERSION_ARCH.deb
set -euo pipefail

script=check_metadata
source "$(dirname "${BASH_SOURCE[0]}")/../lib/checks.sh"
trap 'finish $?' EXIT

[[ $# -eq 1 ]] || fail "usage: $0 PATH/TO/pulley.deb"
deb="$(realpath "$1")"
[[ -f $deb ]] || fail "no DEB at $deb"
need lintian appstreamcli dpkg-deb identify xmllint python3

# --- lintian, as Debian's archive runs it on every upload
lintian --no-cfg --allow-root --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    fail "lintian reports errors or warnings: $(grep -vE '^I: ' "$work/lintian.log" | tail -n 20)"
grep -E '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings (above)"
root="$work/root"
dpkg-deb -x "$deb" "$root"
override_file="$root/usr/share/lintian/overrides/pulley"
overrides=$(grep -c '^pulley: ' "$override_file" || true)
awk '/^pulley: / && !explained { print "unexplained: " $0; bad = 1 }
     /^#/ { explained = 1 } /^$/ { explained = 0 } END { exit bad }' "$override_file" ||
    fail "every lintian override needs a comment right above it"
step "lintian: no error or warning; $overrides tags overridden, each with its reason"

# --- AppStream
mapfile -t metainfos < <(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
((${#metainfos[@]} == 1)) || fail "expected one share/metainfo/*.metainfo.xml, found ${#metainfos[@]}"
metainfo=${metainfos[0]}
for check in validate validate-tree; do
    target=$metainfo
    [[ $check == validate-tree ]] && target=$root
    appstreamcli "$check" --no-net --explain "$target" >"$work/$check.log" 2>&1 ||
        fail "appstreamcli $check failed: $(cat "$work/$check.log")"
    grep -E '^[EW]: ' "$work/$check.log" && fail "appstreamcli $check reports errors or warnings (above)"
done
# xpath TEXT-XPATH: what the metadata holds there, one line per node.
xpath() { xmllint --xpath "$1" "$metainfo" 2>/dev/null || true; }
id="$(xpath 'string(/component/id)')"
[[ $id =~ ^[a-z][a-z0-9_]*(\.[a-z0-9_]+){2,}$ ]] || fail "the AppStream id '$id' is no reverse-DNS name"
[[ $(basename "$metainfo") == "$id.metainfo.xml" ]] || fail "$(basename "$metainfo") is not named after its id $id"
launchable="$(xpath 'string(/component/launchable[@type="desktop-id"])')"
[[ -f $root/usr/share/applications/$launchable ]] || fail "the launchable '$launchable' is no installed .desktop file"
categories="$(xpath '/component/categories/category/text()' | tr '\n' ' ')"
for category in Education Science; do
    [[ " $categories " == *" $category "* ]] || fail "the metadata's categories ($categories) lack $category"
done
keywords=$(xpath 'count(/component/keywords/keyword)')
((keywords > 0)) || fail "the metadata names no keywords"
screenshot="$(xpath 'string(/component/screenshots/screenshot[@type="default"]/image)')"
[[ $screenshot == https://* ]] || fail "no default screenshot with an https address: '$screenshot'"
[[ $(xpath 'string(/component/content_rating/@type)') == oars-1.1 ]] || fail "no OARS 1.1 content rating"
licence="$(python3 "$(dirname "${BASH_SOURCE[0]}")/../../packaging/components.py" licence pulley)"
[[ $(xpath 'string(/component/project_license)') == "$licence" ]] ||
    fail "the metadata's project_license is '$(xpath 'string(/component/project_license)')', not $licence"
[[ -n $(xpath 'string(/component/summary)') && -n $(xpath 'string(/component/description/p)') ]] ||
    fail "the metadata lacks a summary or a description"
step "appstreamcli validates the metadata and the tree; id $id, launchable $launchable, categories $categories, $keywords keywords"

# --- the hicolor icons, each as large as its folder says, and the scalable one
icons=0
for size in 16 24 32 48 64 128 256 512; do
    png="$root/usr/share/icons/hicolor/${size}x$size/apps/pulley.png"
    [[ -f $png ]] || fail "no ${size}x$size icon"
    [[ $(identify -format '%wx%h' "$png") == "${size}x$size" ]] || fail "the ${size}x$size icon is $(identify -format '%wx%h' "$png")"
    icons=$((icons + 1))
done
[[ -f $root/usr/share/icons/hicolor/scalable/apps/pulley.svg ]] || fail "no scalable icon"
step "$icons hicolor icons at their sizes, and the scalable one"
