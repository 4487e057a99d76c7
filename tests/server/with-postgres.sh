#!/usr/bin/env bash
# Runs a command beside a throwaway PostgreSQL cluster: initdb in a temporary directory, a
# server on a free loopback port, and the connection string in VANTORELLE_TEST_POSTGRES. The
# cluster and its directory are removed afterwards, whatever the command's outcome; the
# command's exit status is the script's.
#
#   tests/server/with-postgres.sh build/tests/server/server_tests
#
# PostgreSQL refuses to run as root, so as root the cluster runs as the "postgres" system user.
# The cluster skips fsync (it is thrown away); POSTGRES_FSYNC=on keeps it, for load figures.
set -euo pipefail

if [ $# -eq 0 ]; then
    echo "usage: $0 COMMAND [ARGUMENTS...]" >&2
    exit 2
fi

bindir="${POSTGRES_BINDIR:-}"
if [ -z "$bindir" ]; then
    bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)"
fi
if [ ! -x "$bindir/initdb" ]; then
    echo "with-postgres: no PostgreSQL server binaries found (install postgresql)" >&2
    exit 1
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
    id postgres >/dev/null 2>&1 || { echo "with-postgres: no postgres user" >&2; exit 1; }
    as_owner=(runuser -u postgres --)
fi

dir="$(mktemp -d /tmp/vantorelle-pg.XXXXXX)"
chmod 755 "$dir"
[ ${#as_owner[@]} -gt 0 ] && chown postgres: "$dir"

cleanup() {
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup EXIT


"${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U vantorelle --auth=trust -E UTF8 \
    --no-instructions >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }

# A random high port; one in use makes the start fail, and another is tried.
started=0
for attempt in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 30000))
    if "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=${POSTGRES_FSYNC:-off} -c max_connections=200" \
        start >/dev/null 2>&1; then
        started=1
        break
    fi
done
if [ "$started" -ne 1 ]; then
    echo "with-postgres: the PostgreSQL server did not start:" >&2
    cat "$dir/server.log" >&2 || true
    exit 1
fi

"${as_owner[@]}" "$bindir/createdb" -h 127.0.0.1 -p "$port" -U vantorelle vantorelle

export VANTORELLE_TEST_POSTGRES="host=127.0.0.1 port=$port dbname=vantorelle user=vantorelle"
set +e
"$@"
status=$?
set -e
exit "$status"
