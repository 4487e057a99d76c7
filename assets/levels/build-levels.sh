#!/usr/bin/env bash
# Regenerates the level content: pictures.txt from the silhouette sets and plan.txt, then
# levels.txt from handmade.txt (levels 1 and 2) followed by the levels levelgen makes from the
# pictures, each with its difficulty from the plan. A picture asked to need what-if steps that
# does not, under any of the generator's tries, is kept off what-if levels ("mild") and the
# pictures are chosen again, a few rounds at most. No level needs more than 40 what-if steps
# (levelgen puts clues back), and the final picture lines say what each level needs: `whatif`
# exactly where a what-if step is needed. Not part of any build; run it by hand and review the
# contact sheets before committing.
#
#   assets/levels/build-levels.sh [BUILD_DIR]     (default: build-content in the repository)
#   SEED=N assets/levels/build-levels.sh          (generator seed, default 1)
#   JOBS=N                                        (threads, default 2)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build-content}
seed=${SEED:-1}
jobs=${JOBS:-2}
work="$build/levels"
expected=1138
rounds=3
max_whatif_steps=40
picturegen="$build/tools/picturegen/picturegen"
levelgen="$build/tools/levelgen/levelgen"

sources=$("$root/tools/picturegen/fetch-sources")
cmake --build "$build" --target picturegen levelgen
rm -rf "$work"
mkdir -p "$work/sheets"
mild="$work/mild.txt"
: > "$mild"

for round in $(seq 1 "$rounds"); do
    echo "build-levels: round $round: pictures"
    "$picturegen" build --sources "$sources" --plan "$here/plan.txt" --exclude "$here/exclude.txt" \
        --reviewed "$here/reviewed.txt" \
        --mild "$mild" --jobs "$jobs" --report "$work/pictures-report.txt" "$work/pictures.txt"
    echo "build-levels: round $round: levels"
    grep -v '^#' "$work/pictures.txt" > "$work/pictures-only.txt"
    "$levelgen" generate --seed "$seed" --jobs "$jobs" --max-whatif-steps "$max_whatif_steps" \
        --report "$work/generate-report.txt" "$work/pictures-only.txt" "$work/generated.txt"
    # Report columns: line, name, size, clues, grade; the picture line says whether the level
    # was meant to need what-if steps.
    paste -d" " <(awk "{print (\$NF == \"whatif\")}" "$work/pictures-only.txt") \
        <(tail -n +2 "$work/generate-report.txt" | cut -f2,5) |
        awk '$1 == 1 && $3 < 3 {print $2}' > "$work/missed.txt"
    missed=$(grep -c '' "$work/missed.txt" || true)
    echo "build-levels: round $round: $missed what-if levels came out easier"
    [ "$missed" -eq 0 ] || [ "$round" -eq "$rounds" ] && break
    cat "$work/missed.txt" >> "$mild"
done

# The tags as the levels came out: `whatif` on the levels that need a what-if step (grade 3).
paste -d"\t" "$work/pictures-only.txt" <(tail -n +2 "$work/generate-report.txt" | cut -f5) |
    awk -F"\t" '{ line = $1; sub(/ whatif$/, "", line); print line ($2 == 3 ? " whatif" : "") }' \
        > "$work/pictures-tagged.txt"
{ grep '^#' "$work/pictures.txt"; cat "$work/pictures-tagged.txt"; } > "$work/pictures.txt.new"
mv "$work/pictures.txt.new" "$work/pictures.txt"

cat "$here/handmade.txt" "$work/generated.txt" > "$work/levels.txt"
count=$(grep -c '' "$work/levels.txt")
if [ "$count" -ne "$expected" ]; then
    echo "build-levels: $count levels, expected $expected; nothing replaced" >&2
    exit 1
fi
mv "$work/pictures.txt" "$here/pictures.txt"
mv "$work/levels.txt" "$here/levels.txt"

for first in $(seq 1 100 $((expected - 2))); do
    "$picturegen" sheet --first "$first" --count 100 --number 3 "$here/pictures.txt" \
        "$work/sheets/levels-$((first + 2)).png"
done
"$levelgen" report --jobs "$jobs" --plot "$work/curve.png" "$here/levels.txt" > "$work/curve.md"
cat "$work/curve.md"
echo "build-levels: wrote $here/pictures.txt and $here/levels.txt ($count levels);" \
    "reports, contact sheets and the curve ($work/curve.png) in $work"
