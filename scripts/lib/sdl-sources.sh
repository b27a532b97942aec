# shellcheck shell=bash disable=SC2154  # cache, prefix, sdl_script and the sdl_* arrays are the caller's
# What the scripts that build SDL2 and SDL2_image from Debian's source packages for another
# platform share (scripts/build-sdl-windows, scripts/build-sdl-web): fetching the sources, the
# SDL2_image fixes, building one CMake project, and the stamp that lets a finished prefix be
# reused. A change to this file changes every cache key, so each of those builds runs again.
#
# Source it after setting `cache` (the cache folder), `prefix` (CACHE/prefix) and `sdl_script`
# (the caller's name, for messages), and after defining say() and fail().

sdl_src_list=/etc/apt/sources.list.d/pulley-sdl-sources.list
sdl_apt_lock=/var/lock/pulley-apt.lock
sdl_helper="${BASH_SOURCE[0]}"

# sdl_cache_key FILE...: a hash of the given build inputs and of this file.
sdl_cache_key() {
    cat "$sdl_helper" "$@" | sha256sum | cut -d' ' -f1
}

# sdl_prefix_is_built KEY: whether the prefix was installed by a build with this key.
sdl_prefix_is_built() {
    local stamp="$prefix/.built-from"
    [[ -f $stamp && $(head -n1 "$stamp") == "$1" ]] || return 1
    say "reusing $prefix ($(tail -n +2 "$stamp" | paste -sd' '))"
}

# sdl_mark_built KEY: records a finished prefix and the sources it was built from.
sdl_mark_built() {
    printf '%s\n%s\n%s\n' "$1" "$(basename "$sdl_source")" "$(basename "$image_source")" \
        >"$prefix/.built-from"
}

# One deb-src line for every Debian archive line that apt already uses (deb822 .sources
# files and the classic one-line lists), so the same mirror and keyring serve the sources.
sdl_debian_src_lines() {
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -f $f ]] || continue
        awk '
            function flush(   n, suites, i) {
                if (types ~ /(^| )deb( |$)/ && uris ~ /debian/) {
                    n = split(suites_text, suites, " ")
                    for (i = 1; i <= n; i++)
                        printf "deb-src%s %s %s %s\n", signed == "" ? "" : " [signed-by=" signed "]",
                            uris, suites[i], components
                }
                types = uris = suites_text = components = signed = ""
            }
            /^[ \t]*#/ { next }
            /^[ \t]*$/ { flush(); next }
            { key = $1; sub(/:$/, "", key); $1 = ""; sub(/^ +/, "") }
            key == "Types" { types = $0 }
            key == "URIs" { uris = $0 }
            key == "Suites" { suites_text = $0 }
            key == "Components" { components = $0 }
            key == "Signed-By" { signed = $0 }
            key == "Enabled" && tolower($0) == "no" { types = "" }
            END { flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $f && $f != "$sdl_src_list" ]] || continue
        awk '$1 == "deb" && /debian/ { $1 = "deb-src"; print }' "$f"
    done
}

# Runs in a subshell that holds apt's lock (the one scripts/install-missing takes) from adding
# the deb-src entry until it is gone again: another script's package install or source fetch
# must neither see the entry half-way nor remove it under us.
sdl_fetch_locked() {
    exec 9>"$sdl_apt_lock"
    flock -w 900 9 || fail "apt is busy: no lock on $sdl_apt_lock within 900 s"
    apt_quiet() {
        DEBIAN_FRONTEND=noninteractive apt-get -q "$@" </dev/null >>"$cache/apt.log" 2>&1
    }
    remove_src_list() {
        [[ -f $sdl_src_list ]] || return 0
        rm -f "$sdl_src_list"
        # Forget the source indexes again, so apt is left as it was found.
        apt_quiet update || echo "$sdl_script: apt-get update after removing $sdl_src_list failed" >&2
    }
    trap remove_src_list EXIT
    # Interrupted, it still cleans up: the EXIT trap runs only on exit.
    trap 'exit 143' TERM INT HUP
    printf '# Added by pulley %s while it fetches sources; removed after.\n%s\n' \
        "$sdl_script" "$1" >"$sdl_src_list"
    apt_quiet update || { tail -n 20 "$cache/apt.log" >&2; fail "apt-get update with deb-src failed"; }
    (cd "$cache/src" && rm -rf ./* && apt_quiet source libsdl2 libsdl2-image) ||
        { tail -n 20 "$cache/apt.log" >&2; fail "apt-get source libsdl2 libsdl2-image failed"; }
}

# sdl_fetch_sources: Debian's sources of SDL2 and SDL2_image, unpacked into CACHE/src; sets
# sdl_source and image_source to their folders.
sdl_fetch_sources() {
    mkdir -p "$cache/src"
    : >"$cache/apt.log"
    local lines
    lines="$(sdl_debian_src_lines | sort -u)"
    [[ -n $lines ]] || fail "no Debian archive found in /etc/apt to fetch sources from"
    ((EUID == 0)) || fail "fetching Debian sources adds $sdl_src_list: run as root"
    say "fetching Debian sources of libsdl2 and libsdl2-image"
    (sdl_fetch_locked "$lines") || exit 1
    sdl_source="$(find "$cache/src" -maxdepth 1 -type d -name 'libsdl2-2.*' | head -n1)"
    image_source="$(find "$cache/src" -maxdepth 1 -type d -name 'libsdl2-image-2.*' | head -n1)"
    [[ -d $sdl_source && -d $image_source ]] || fail "Debian sources not unpacked in $cache/src"
}

# sdl_build_project NAME SOURCE_DIR CMAKE_ARGS...: configures with "${sdl_configure[@]}"
# (cmake, or a wrapper of it, with the caller's toolchain and build type), builds with two jobs
# and installs into the prefix with "${sdl_install_options[@]}".
sdl_build_project() {
    local name=$1 source=$2
    shift 2
    local dir="$cache/build/$name" log="$cache/build/$name.log"
    rm -rf "$dir"
    mkdir -p "$dir"
    say "building $name"
    if ! { "${sdl_configure[@]}" -S "$source" -B "$dir" -G Ninja \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" &&
        cmake --build "$dir" -j 2 &&
        cmake --install "$dir" "${sdl_install_options[@]}"; } >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        fail "building $name failed; full log in $log"
    fi
}

# 2.6.3's installed package config calls find_dependency(PNG) (and JPEG) whenever PNG (or
# JPEG) support is on, even when the bundled decoder needs neither library; that would make
# find_package(SDL2_image) fail for us. Ask for the libraries only without the bundled
# decoder, as later SDL2_image releases do.
sdl_patch_image_config() {
    local config_in="$image_source/SDL2_imageConfig.cmake.in" format
    for format in JPG PNG; do
        grep -q "^if(SDL2IMAGE_${format} AND NOT SDL2IMAGE_VENDORED" "$config_in" ||
            fail "$config_in changed; check whether its find_dependency workaround is still needed"
        sed -i "s/^if(SDL2IMAGE_${format} AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_${format} AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/" \
            "$config_in"
    done
}

# SDL2_image's options for PNG through its bundled stb_image decoder and every other format
# off, in the array sdl_image_png_only.
sdl_image_png_only=(-DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF)
for sdl_format in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do
    sdl_image_png_only+=("-DSDL2IMAGE_$sdl_format=OFF")
done
unset sdl_format
