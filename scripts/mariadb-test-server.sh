#!/usr/bin/env bash
# Starts or stops a private MariaDB server for the tests: a temporary data
# folder, a free loopback port, a socket inside the folder, and a test login
# with a password made for this run.
#   start DIR   prints shell assignments of the TABVAULT_TEST_MYSQL_* variables
#   stop DIR
# TABVAULT_TEST_MYSQL_SERVER_OPTIONS, when set, adds server options after the
# ones below (a later one wins): the benchmark gives its server a buffer pool
# and a redo log that hold its largest table.
set -euo pipefail
cmd=${1:?start or stop}
dir=${2:?folder}

case "$cmd" in
start)
    mkdir -p "$dir"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    # The administrator logs in through the socket as the user running this
    # script: root, or a second socket account of that user's name.
    user_opt=()
    install_opt=()
    admin=root
    if [ "$(id -u)" -eq 0 ]; then
        user_opt=(--user=root)
        install_opt=(--user=root)
    else
        admin=$(id -un)
        install_opt=(--auth-root-socket-user="$admin")
    fi
    # Names are not resolved: the logins are by address and socket, and a
    # machine without a hosts entry for its own name still gets a server.
    if ! mariadb-install-db --no-defaults --datadir="$dir/data" "${install_opt[@]}" \
        --auth-root-authentication-method=socket --skip-test-db --skip-name-resolve --force >"$dir/install.log" 2>&1; then
        echo "mariadb-test-server: mariadb-install-db failed:" >&2
        tail -n 20 "$dir/install.log" >&2
        exit 1
    fi
    mariadbd --no-defaults --datadir="$dir/data" "${user_opt[@]}" \
        --socket="$dir/mysqld.sock" --port="$port" --bind-address=127.0.0.1 \
        --pid-file="$dir/mysqld.pid" --log-error="$dir/error.log" --skip-name-resolve \
        --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
        --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
        --lower-case-table-names=0 ${TABVAULT_TEST_MYSQL_SERVER_OPTIONS:-} >/dev/null 2>&1 &
    up=""
    for _ in $(seq 1 150); do
        if [ -S "$dir/mysqld.sock" ] && mariadb --no-defaults --socket="$dir/mysqld.sock" -u"$admin" -e 'select 1' >/dev/null 2>&1; then
            up=yes
            break
        fi
        sleep 0.2
    done
    if [ -z "$up" ]; then
        echo "mariadb-test-server: the server did not come up:" >&2
        tail -n 20 "$dir/error.log" >&2 2>/dev/null || true
        exit 1
    fi
    mariadb --no-defaults --socket="$dir/mysqld.sock" -u"$admin" <<SQL
CREATE USER 'tabvault'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'tabvault'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'tabvault'@'127.0.0.1';
GRANT ALL PRIVILEGES ON *.* TO 'tabvault'@'localhost';
SQL
    echo "export TABVAULT_TEST_MYSQL_HOST=127.0.0.1"
    echo "export TABVAULT_TEST_MYSQL_PORT=$port"
    echo "export TABVAULT_TEST_MYSQL_USER=tabvault"
    echo "export TABVAULT_TEST_MYSQL_PASSWORD=$password"
    echo "export TABVAULT_TEST_MYSQL_SOCKET=$dir/mysqld.sock"
    ;;
stop)
    if [ -f "$dir/mysqld.pid" ]; then
        pid=$(cat "$dir/mysqld.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -rf "$dir"
    ;;
esac
