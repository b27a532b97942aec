# Sourced by the screen checks: reads scene.txt (beside this file), the one description of
# where the home page shows what, into shell variables. Positions are fractions of the
# window's width (x) and height (y).
#   scene_background      the page colour, RRGGBB
#   scene_box[NAME]       "LEFT TOP WIDTH HEIGHT"
#   scene_page[NAME]      "X Y" where the bare page shows
#   scene_drawn[NAME]     "X Y" inside an opaque part of a picture at rest
#   scene_tap[NAME]       "X Y" where to tap
#   scene_truck_row       "Y FROM REST MOVED"
#   scene_mass_column     "X FROM TO REST MOVED"
#   scene_truck_seconds   how long the truck's glide takes
#   scene_outline[NAME]   "LEFT RIGHT TOP BOTTOM"
# The caller defines fail MESSAGE.

declare -A scene_box=() scene_page=() scene_drawn=() scene_tap=() scene_outline=()
scene_background="" scene_truck_row="" scene_mass_column="" scene_truck_seconds=""

scene_read() {
    local file line kind name rest
    file="$(dirname "${BASH_SOURCE[0]}")/scene.txt"
    [[ -r $file ]] || fail "cannot read $file"
    while IFS= read -r line; do
        line=${line%%#*}
        read -r kind name rest <<<"$line" || true
        case $kind in
        "") ;;
        background) scene_background=$name ;;
        box) scene_box[$name]=$rest ;;
        page) scene_page[$name]=$rest ;;
        drawn) scene_drawn[$name]=$rest ;;
        tap) scene_tap[$name]=$rest ;;
        truck_row) scene_truck_row="$name $rest" ;;
        mass_column) scene_mass_column="$name $rest" ;;
        truck_seconds) scene_truck_seconds=$name ;;
        outline) scene_outline[$name]=$rest ;;
        *) fail "$file: unknown kind of line: $line" ;;
        esac
    done <"$file"
    [[ $scene_background =~ ^[0-9A-Fa-f]{6}$ ]] || fail "$file names no page colour"
}
scene_read
