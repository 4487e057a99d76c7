#!/usr/bin/env bash
# Regenerates the level content: pictures.txt from the fonts and plan.txt, then levels.txt
# from handmade.txt (levels 1 and 2) followed by the levels levelgen makes from the pictures,
# one generator run per grade limit of the plan. A picture the generator cannot bring under its
# band's grade limit (even with every clue shown) is set aside and the pictures are chosen again.
# Not part of any build; run it by hand and review the result before committing.
#
#   assets/levels/build-levels.sh [BUILD_DIR]     (default: build-content in the repository)
#   SEED=N assets/levels/build-levels.sh          (generator seed, default 1)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-content}
seed=${SEED:-1}
work="$build/levels"
expected=1138
picturegen="$build/tools/picturegen/picturegen"
levelgen="$build/tools/levelgen/levelgen"

cmake --build "$build" --target picturegen levelgen
rm -rf "$work"
mkdir -p "$work/parts"
setaside="$work/set-aside.txt"
: > "$setaside"

for round in 1 2 3 4 5 6 7 8; do
    "$picturegen" build --plan "$here/plan.txt" --exclude "$here/exclude.txt" \
        --exclude "$setaside" --report "$work/pictures-report.txt" "$work/pictures.txt"
    : > "$work/generated.txt"
    : > "$work/generate-report.txt"
    failed=0
    while read -r part grade first; do
        if "$levelgen" generate --seed "$seed" --max-grade "$grade" \
            --report "$part.report" "$part" "$part.levels" 2> "$part.errors"; then
            cat "$part.levels" >> "$work/generated.txt"
            cat "$part.report" >> "$work/generate-report.txt"
            continue
        fi
        failed=1
        # Messages start "FILE:LINE:"; the line names the picture in the part file.
        lines=$(sed -n 's/^[^:]*:\([0-9][0-9]*\): .*/\1/p' "$part.errors")
        if [ -z "$lines" ]; then
            cat "$part.errors" >&2
            echo "build-levels: levelgen failed on $part" >&2
            exit 1
        fi
        for line in $lines; do
            sed -n "${line}p" "$part" | cut -d' ' -f1 >> "$setaside"
        done
    done < <("$picturegen" split --plan "$here/plan.txt" "$work/pictures.txt" "$work/parts")
    [ "$failed" -eq 0 ] && break
    echo "build-levels: round $round set aside $(grep -c '' "$setaside") pictures so far; again"
done
if [ "$failed" -ne 0 ]; then
    echo "build-levels: pictures still fail their grade limit; see $work/parts" >&2
    exit 1
fi

cat "$here/handmade.txt" "$work/generated.txt" > "$work/levels.txt"
count=$(grep -c '' "$work/levels.txt")
if [ "$count" -ne "$expected" ]; then
    echo "build-levels: $count levels, expected $expected; nothing replaced" >&2
    exit 1
fi
mv "$work/pictures.txt" "$here/pictures.txt"
mv "$work/levels.txt" "$here/levels.txt"

"$picturegen" sheet --count 2000 --number 3 "$here/pictures.txt" "$work/pictures.png"
echo "build-levels: wrote $here/pictures.txt and $here/levels.txt ($count levels);" \
    "reports, set-aside pictures and a contact sheet in $work"
