#!/usr/bin/env bash
# Compares two server builds on one action, side by side on the same PostgreSQL cluster: both
# servers run at once and are measured in turn, each pair with pgbench's select-only beside
# it, so a loaded machine slows both alike. Prints each pair, then the medians of the ratios
# (each server's requests per second against that pair's pgbench tps, and new against old).
#
#   bench/server/run-pair.sh OLD_BUILD_DIR NEW_BUILD_DIR [ACTION] [SECONDS] [PAIRS]
set -euo pipefail
cd "$(dirname "$0")/../.."

if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_BUILD_DIR NEW_BUILD_DIR [ACTION] [SECONDS] [PAIRS]" >&2
    exit 2
fi
old="$(realpath "$1")"
new="$(realpath "$2")"
action="${3:-loadinfo}"
seconds="${4:-5}"
pairs="${5:-5}"
clients=64
load="$new/bench/server/server_load"
for binary in "$old/server/vantorelle-server" "$new/server/vantorelle-server" "$load"; do
    [ -x "$binary" ] || { echo "run-pair: build $binary first" >&2; exit 1; }
done

if [ "${VANTORELLE_PAIR_INNER:-}" != "yes" ]; then
    POSTGRES_FSYNC=on VANTORELLE_PAIR_INNER=yes exec tests/server/with-postgres.sh \
        "$0" "$old" "$new" "$action" "$seconds" "$pairs"
fi

pids=()
logs=()
stop_servers() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -f "${logs[@]}"
}
trap stop_servers EXIT

# Starts the server of one build; sets $port.
start_server() {
    local log
    log="$(mktemp)"
    logs+=("$log")
    "$1/server/vantorelle-server" --listen 127.0.0.1:0 --new-players-per-minute 0 \
        --postgres "$VANTORELLE_TEST_POSTGRES" --connections "$clients" 2>"$log" &
    pids+=($!)
    for _ in $(seq 1 100); do
        if port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$log" | grep -o '[0-9]*$')"; then
            return 0
        fi
        sleep 0.1
    done
    cat "$log" >&2
    exit 1
}

rps() {
    "$load" --ports "$1" --action "$action" --clients "$clients" --seconds "$seconds" \
        --rounds 1 | grep -o 'rps=[0-9]*' | cut -d= -f2
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_server "$old"
old_port="$port"
start_server "$new"
new_port="$port"
pgbench "$VANTORELLE_TEST_POSTGRES" -i -q -s 10 >/dev/null 2>&1

old_ratios=()
new_ratios=()
gains=()
# Each measurement starts clean, whichever build wrote before it: no dead row versions left for
# autovacuum, no dirty pages for a checkpoint, during it.
settle() {
    psql "$VANTORELLE_TEST_POSTGRES" -qX -c "VACUUM ANALYZE" -c "CHECKPOINT" >/dev/null
}

for i in $(seq 1 "$pairs"); do
    settle
    old_rps="$(rps "$old_port")"
    settle
    new_rps="$(rps "$new_port")"
    settle
    tps="$(pgbench "$VANTORELLE_TEST_POSTGRES" -n -M prepared -b select-only -c "$clients" \
        -j "$clients" -T "$seconds" 2>/dev/null | grep -o 'tps = [0-9.]*' | grep -o '[0-9.]*$')"
    printf 'pair %d   old rps=%s new rps=%s pgbench select-only tps=%.0f\n' \
        "$i" "$old_rps" "$new_rps" "$tps"
    old_ratios+=("$(awk -v a="$old_rps" -v b="$tps" 'BEGIN { print a / b }')")
    new_ratios+=("$(awk -v a="$new_rps" -v b="$tps" 'BEGIN { print a / b }')")
    gains+=("$(awk -v a="$new_rps" -v b="$old_rps" 'BEGIN { print a / b }')")
done
printf 'median   old %s / pgbench select-only = %.3f\n' "$action" \
    "$(printf '%s\n' "${old_ratios[@]}" | median)"
printf 'median   new %s / pgbench select-only = %.3f\n' "$action" \
    "$(printf '%s\n' "${new_ratios[@]}" | median)"
printf 'median   new / old = %.3f (%d pairs of %d s, %d clients)\n' \
    "$(printf '%s\n' "${gains[@]}" | median)" "$pairs" "$seconds" "$clients"
