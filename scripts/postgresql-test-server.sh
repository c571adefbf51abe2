#!/usr/bin/env bash
# Starts or stops a private PostgreSQL server for the tests: a temporary data
# folder, a free loopback port, a socket inside the folder, and a test login
# with a password made for this run. PostgreSQL refuses to run as root, so
# under root the server runs as the postgres account the Debian package makes.
#   start DIR   prints shell assignments of the TABVAULT_TEST_PG_* variables
#   stop DIR
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "postgresql-test-server: initdb not found (Debian package postgresql)" >&2
    exit 1
fi
as_server=()
if [ "$(id -u)" -eq 0 ]; then
    as_server=(runuser -u postgres --)
fi

case "$cmd" in
start)
    mkdir -p "$dir"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    mkdir -p "$dir/data" "$dir/socket"
    printf '%s\n' "$password" >"$dir/password"
    if [ "$(id -u)" -eq 0 ]; then
        chmod 755 "$dir"
        chown postgres "$dir/data" "$dir/socket" "$dir/password"
    fi
    chmod 700 "$dir/data"
    chmod 600 "$dir/password"
    if ! "${as_server[@]}" "$bindir/initdb" -D "$dir/data" -U tabvault --pwfile="$dir/password" \
        --auth-host=scram-sha-256 --auth-local=trust --encoding=UTF8 --locale=C >"$dir/initdb.log" 2>&1; then
        echo "postgresql-test-server: initdb failed:" >&2
        tail -n 20 "$dir/initdb.log" >&2
        exit 1
    fi
    rm -f "$dir/password"
    if ! "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/data/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir/socket -c synchronous_commit=off -c shared_buffers=128MB" \
        start >/dev/null 2>&1; then
        echo "postgresql-test-server: the server did not come up:" >&2
        tail -n 20 "$dir/data/server.log" >&2 2>/dev/null || true
        exit 1
    fi
    echo "export TABVAULT_TEST_PG_HOST=127.0.0.1"
    echo "export TABVAULT_TEST_PG_PORT=$port"
    echo "export TABVAULT_TEST_PG_USER=tabvault"
    echo "export TABVAULT_TEST_PG_PASSWORD=$password"
    ;;
stop)
    if [ -f "$dir/data/postmaster.pid" ]; then
        "${as_server[@]}" "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$dir"
    ;;
esac
