# Sourced by the screen checks and bench/run: reads scene.txt (beside this file), the one
# description of where the home page shows what, into shell variables. Positions are fractions
# of the window's width (x) and height (y).
#   scene_background      the page colour, RRGGBB
#   scene_drawn_distance  how far from the page colour a pixel must be to count as a picture's
#   scene_box[NAME]       "LEFT TOP WIDTH HEIGHT"
#   scene_page[NAME]      "X Y" where the bare page shows
#   scene_drawn[NAME]     "X Y" inside an opaque part of a picture at rest
#   scene_tap[NAME]       "X Y" where to tap
#   scene_truck_row       "Y FROM REST MOVED"
#   scene_mass_column     "X FROM TO REST MOVED"
#   scene_truck_seconds   how long the truck's glide takes
#   scene_outline[NAME]   "LEFT RIGHT TOP BOTTOM"
#   scene_focus_ring      "RING HALO GAP": the focus ring's colours (RRGGBB) and its distance
#                         from a picture's box in logical pixels
# A line of a kind not listed here is an error, as in the other readers of the file
# (tests/web/scene.js, bench/probe/scene.cpp): a new fact must not be passed over unseen.
# The caller defines fail MESSAGE.

declare -A scene_box=() scene_page=() scene_drawn=() scene_tap=() scene_outline=()
scene_background="" scene_drawn_distance="" scene_truck_row="" scene_mass_column=""
scene_truck_seconds="" scene_focus_ring=""

scene_read() {
    local file line=0 text fields kind name rest
    file="$(dirname "${BASH_SOURCE[0]}")/scene.txt"
    [[ -r $file ]] || fail "cannot read $file"
    while IFS= read -r text; do
        line=$((line + 1))
        read -r -a fields <<<"${text%%#*}"
        kind=${fields[0]:-} name=${fields[1]:-} rest=${fields[*]:2}
        case $kind in
        "") ;;
        background) scene_background=$name ;;
        drawn_distance) scene_drawn_distance=$name ;;
        box) scene_box[$name]=$rest ;;
        page) scene_page[$name]=$rest ;;
        drawn) scene_drawn[$name]=$rest ;;
        tap) scene_tap[$name]=$rest ;;
        truck_row) scene_truck_row="$name $rest" ;;
        mass_column) scene_mass_column="$name $rest" ;;
        truck_seconds) scene_truck_seconds=$name ;;
        outline) scene_outline[$name]=$rest ;;
        focus_ring) scene_focus_ring="$name $rest" ;;
        *) fail "$file:$line: unknown line: ${fields[*]}" ;;
        esac
    done <"$file"
    [[ $scene_background =~ ^[0-9A-Fa-f]{6}$ ]] || fail "$file names no page colour"
    if [[ ! $scene_drawn_distance =~ ^[1-9][0-9]{0,2}$ ]] || ((scene_drawn_distance > 765)); then
        fail "$file names no drawn_distance from 1 to 765"
    fi
}
scene_read
