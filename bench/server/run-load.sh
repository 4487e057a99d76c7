#!/usr/bin/env bash
# Measures the game server under load on loopback, 64 clients, one thread each: the realistic
# mix (30% handshake, 20% loadinfo, 10% loadpassed, 5% me, 35% syncinfo) and loadinfo, syncinfo
# and handshake alone, on SQLite and on PostgreSQL; beside them pgbench's select-only and
# simple-update scripts on the same PostgreSQL cluster, and the ratios (both storages' against
# the same pgbench figures). Starts and stops every server itself (PostgreSQL through
# tests/server/with-postgres.sh).
#
#   bench/server/run-load.sh [BUILD_DIR] [SECONDS_PER_ROUND]
set -euo pipefail
cd "$(dirname "$0")/../.."

build="$(realpath "${1:-build}")"
seconds="${2:-5}"
clients=64
rounds=3
server="$build/server/vantorelle-server"
load="$build/bench/server/server_load"
for binary in "$server" "$load"; do
    [ -x "$binary" ] || { echo "run-load: build $binary first" >&2; exit 1; }
done

pids=()
stop_servers() {
    for pid in "${pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    pids=()
}
trap stop_servers EXIT

# Starts one server with the given storage options; sets $port. The load registers players
# from one address, so the per-address limit is off.
start_server() {
    local log
    log="$(mktemp)"
    "$server" --listen 127.0.0.1:0 --new-players-per-minute 0 "$@" 2>"$log" &
    pids+=($!)
    for _ in $(seq 1 100); do
        if port="$(grep -o 'listening on http://127.0.0.1:[0-9]*' "$log" | grep -o '[0-9]*$')"; then
            rm -f "$log"
            return 0
        fi
        sleep 0.1
    done
    cat "$log" >&2
    exit 1
}

declare -A rps p99
# measure LABEL PORTS ACTION: runs the load tool, prints its line, keeps rps and p99.
measure() {
    local label="$1" ports="$2" action="$3" line
    line="$("$load" --ports "$ports" --action "$action" --clients "$clients" \
        --seconds "$seconds" --rounds "$rounds" || true)"
    printf '%-10s %s\n' "$label" "$line"
    rps[$label/$action]="$(grep -o 'rps=[0-9]*' <<<"$line" | cut -d= -f2)"
    p99[$label/$action]="$(grep -o 'p99_ms=[0-9.]*' <<<"$line" | cut -d= -f2)"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

# pgbench's tps for one built-in script, median of the rounds; same clients, one thread each.
pgbench_tps() {
    local script="$1"
    for _ in $(seq 1 "$rounds"); do
        pgbench "$VANTORELLE_TEST_POSTGRES" -n -M prepared -b "$script" -c "$clients" \
            -j "$clients" -T "$seconds" 2>/dev/null | grep -o 'tps = [0-9.]*' | grep -o '[0-9.]*$'
    done | median
}

# Each measured round starts clean: no dead row versions of an earlier round of writes for
# autovacuum to clean up during it, no dirty pages for a checkpoint to write out (and the
# checkpoint timer starts anew, so a timed checkpoint does not fall into the round).
settle() {
    psql "$VANTORELLE_TEST_POSTGRES" -qX -c "VACUUM ANALYZE" -c "CHECKPOINT" >/dev/null
}

if [ "${VANTORELLE_LOAD_INNER:-}" = "postgres" ]; then
    start_server --postgres "$VANTORELLE_TEST_POSTGRES" --connections "$clients"
    for action in mix loadinfo syncinfo handshake; do
        settle
        measure postgres "$port" "$action"
    done
    stop_servers
    pgbench "$VANTORELLE_TEST_POSTGRES" -i -q -s 10 >/dev/null 2>&1
    settle
    select_only="$(pgbench_tps select-only)"
    simple_update="$(pgbench_tps simple-update)"
    printf '%-10s select-only tps=%.0f simple-update tps=%.0f (medians of %d rounds, %d clients)\n' \
        pgbench "$select_only" "$simple_update" "$rounds" "$clients"
    echo "ratio      loadinfo / pgbench select-only   = $(ratio "${rps[postgres/loadinfo]}" "$select_only") (goal >= 0.50)"
    echo "ratio      syncinfo / pgbench simple-update = $(ratio "${rps[postgres/syncinfo]}" "$simple_update") (goal >= 0.50)"
    # The SQLite server's figures, measured before this cluster started, against the same anchors.
    echo "ratio      sqlite loadinfo / pgbench select-only   = $(ratio "${VANTORELLE_LOAD_SQLITE_LOADINFO:-0}" "$select_only")"
    echo "ratio      sqlite syncinfo / pgbench simple-update = $(ratio "${VANTORELLE_LOAD_SQLITE_SYNCINFO:-0}" "$simple_update") (goal >= 0.50)"
    exit 0
fi

data="$(mktemp -d)"
trap 'stop_servers; rm -rf "$data"' EXIT
start_server --data-dir "$data"
for action in mix loadinfo syncinfo handshake; do
    measure sqlite "$port" "$action"
done
stop_servers
echo "goal       sqlite mix p99 = ${p99[sqlite/mix]} ms (goal < 20 ms)"

# Durable like the SQLite case: the cluster syncs its writes.
VANTORELLE_LOAD_SQLITE_LOADINFO="${rps[sqlite/loadinfo]}" VANTORELLE_LOAD_SQLITE_SYNCINFO="${rps[sqlite/syncinfo]}" \
    POSTGRES_FSYNC=on VANTORELLE_LOAD_INNER=postgres tests/server/with-postgres.sh "$0" "$build" "$seconds"
