#!/usr/bin/env bash
# Measures the game server under load on loopback: "handshake" and "syncinfo" at 1, 16 and 64
# clients, on SQLite, on PostgreSQL, and with two server processes sharing PostgreSQL. Starts
# and stops every server itself (PostgreSQL through tests/server/with-postgres.sh).
#
#   bench/server/run-load.sh [BUILD_DIR] [REQUESTS_PER_CLIENT_TOTAL]
set -euo pipefail
cd "$(dirname "$0")/../.."

build="$(realpath "${1:-build-server}")"
total="${2:-6400}"  # requests per round, shared by the clients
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

# Starts one server with the given storage options; sets $port.
start_server() {
    local log
    log="$(mktemp)"
    "$server" --listen 127.0.0.1:0 "$@" 2>"$log" &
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

measure() {
    local label="$1" ports="$2"
    for action in handshake syncinfo; do
        for clients in 1 16 64; do
            printf '%-22s ' "$label"
            "$load" --ports "$ports" --action "$action" --clients "$clients" \
                --requests $((total / clients)) --rounds 3 || true
        done
    done
}

if [ "${VANTORELLE_LOAD_INNER:-}" = "postgres" ]; then
    start_server --postgres "$VANTORELLE_TEST_POSTGRES" --connections 16
    measure "postgres" "$port"
    stop_servers
    start_server --postgres "$VANTORELLE_TEST_POSTGRES" --connections 16
    first="$port"
    start_server --postgres "$VANTORELLE_TEST_POSTGRES" --connections 16
    measure "postgres, 2 processes" "$first,$port"
    exit 0
fi

data="$(mktemp -d /tmp/vantorelle-load.XXXXXX)"
trap 'stop_servers; rm -rf "$data"' EXIT
start_server --data-dir "$data"
measure "sqlite" "$port"
stop_servers

# Durable like the SQLite case: the cluster syncs its writes.
POSTGRES_FSYNC=on VANTORELLE_LOAD_INNER=postgres tests/server/with-postgres.sh "$0" "$build" "$total"
