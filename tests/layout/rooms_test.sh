#!/usr/bin/env bash
# The rooms under src/ include one another one way only: no folder includes another that
# (directly or round a circle) includes it back, and no folder holds more than 12 source units
# of its own (a header and its .cpp count once). Prints the include arrows between folders.
set -euo pipefail
script=rooms
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/steps.sh"

src="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../../src" && pwd)}"
cd "$src"

arrows=$(
  grep -rHoE '^#include "[^"]+"' --include='*.h' --include='*.cpp' . |
    sed -E 's#^\./##; s#:\#include "# #; s#"$##' |
    while read -r file header; do
      from=$(dirname "$file"); [[ $from == . ]] && from=src
      to=$(dirname "$header")
      if [[ -d $to && $from != "$to" ]]; then echo "$from $to"; fi
    done | sort -u
)
echo "$arrows" | sed 's/ / -> /'
# tsort names the folders of a circle on stderr.
echo "$arrows" | tsort >/dev/null || fail "folders under src/ include each other round a circle"

while read -r folder; do
  units=$(find "$folder" -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp' |
    sed -E 's/\.(h|cpp)$//' | sort -u | wc -l)
  ((units <= 12)) || fail "$folder holds $units source units, more than 12"
done < <(find . -type d)
say "one way, none over 12 units"
