#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds Tabvault and runs every test, with a
# private MariaDB and a private PostgreSQL server for the destination tests.
# Exits non-zero when a test fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"

server_dir=$(mktemp -d /tmp/tabvault-mariadb.XXXXXX)
pg_dir=$(mktemp -d /tmp/tabvault-postgresql.XXXXXX)
trap '"$top/scripts/mariadb-test-server.sh" stop "$server_dir"; "$top/scripts/postgresql-test-server.sh" stop "$pg_dir"' EXIT
# Taken apart from the eval so that a server that fails to start stops the run.
server_env=$("$top/scripts/mariadb-test-server.sh" start "$server_dir")
eval "$server_env"
pg_env=$("$top/scripts/postgresql-test-server.sh" start "$pg_dir")
eval "$pg_env"

export QT_QPA_PLATFORM=offscreen
cd "${TABVAULT_BUILD_DIR:-$top/build/main}"
ctest --output-on-failure -j"$(nproc)" "$@"
