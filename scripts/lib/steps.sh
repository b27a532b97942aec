# Sourced by the scripts in scripts/, by bench/run and (through tests/lib/checks.sh) by the
# checks that run the real program, for what they all do alike: speak under their own name,
# mark their sections, time their steps and stop at the first failure. Set `script` to the
# name to speak under (as in messages: "test-windows") before sourcing.

say() { echo "$script: $*"; }
section() { printf '\n===== %s =====\n' "$*"; }

# fail MESSAGE: says what failed and stops the script.
fail() {
    echo "$script: FAIL: $*" >&2
    exit 1
}

timings=()
# timed TITLE COMMAND...: runs a step in a section of its own, notes how long it took, and
# stops the script if the step fails.
timed() {
    local title=$1 start=$SECONDS
    shift
    section "$script: $title"
    "$@" || fail "$title"
    timings+=("$(printf '%-30s %4d s' "$title" $((SECONDS - start)))")
}
# print_timings: the steps timed so far, one a line.
print_timings() { printf '%s\n' "${timings[@]}"; }
