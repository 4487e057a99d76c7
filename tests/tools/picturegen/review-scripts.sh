#!/usr/bin/env bash
# The review scripts join a blind review with its sheets and move rechecked pictures: names
# must land on the right lists, and a result that names no picture must change nothing.
set -euo pipefail
tools=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/sheets" "$work/results"
printf '1 set-cat\n2 set-blot\n3 set-gun\n' > "$work/sheets/review-1.txt"
printf '1 12 cat\n2 - ?\n3 - rifle ! weapon\n' > "$work/results/review-1.txt"
printf '1 set-teapot\n' > "$work/sheets/review-2.txt"
printf '1 21 teapot\n' > "$work/results/review-2.txt"
"$tools/collect-review" "$work/sheets" "$work/results" "$work/reviewed" "$work/rejected" 2>/dev/null
[ "$(cat "$work/reviewed")" = $'set-cat 12 cat\nset-teapot 21 teapot' ] ||
    fail "accepted: $(cat "$work/reviewed")"
[ "$(cat "$work/rejected")" = $'set-blot  # ?\nset-gun  # rifle ! weapon' ] ||
    fail "rejected: $(cat "$work/rejected")"

# A strip the sheet does not have: nothing is appended.
printf '1 12 cat\n9 15 dog\n' > "$work/results/review-1.txt"
if "$tools/collect-review" "$work/sheets" "$work/results" "$work/reviewed" "$work/rejected" \
    2>/dev/null; then
    fail "a result naming no strip was taken"
fi
[ "$(grep -c '' "$work/reviewed")" -eq 2 ] || fail "a failed run appended"

# Recheck: a failure moves up one size, one at the largest size or by a rule leaves the list.
mkdir -p "$work/recheck" "$work/recheck-results"
printf 'set-cat 12 cat\nset-dog 30 dog\nset-owl 15 owl\nset-flag 10 flag\n' > "$work/reviewed"
: > "$work/rejected"
printf '1 set-cat 12\n2 set-dog 30\n3 set-owl 15\n4 set-flag 10\n' > "$work/recheck/recheck-1.txt"
printf '1 - ?\n2 - ?\n3 ok owl\n4 - flag ! flag\n' > "$work/recheck-results/recheck-1.txt"
"$tools/apply-recheck" "$work/recheck" "$work/recheck-results" "$work/reviewed" \
    "$work/rejected" 2>/dev/null
[ "$(cat "$work/reviewed")" = $'set-cat 15 cat\nset-owl 15 owl' ] ||
    fail "rechecked: $(cat "$work/reviewed")"
[ "$(grep -c 'second look' "$work/rejected")" -eq 2 ] || fail "rejected: $(cat "$work/rejected")"
echo "review scripts: ok"
