#!/usr/bin/env bash
# Installs everything Tabvault needs to build, run and test, on Debian.
set -euo pipefail

packages=(
    cmake make g++ pkg-config
    qt6-base-dev libqt6sql6-mysql libqt6sql6-odbc libqt6sql6-psql libqt6sql6-sqlite libgl-dev
    mdbtools mdbtools-dev libssl-dev
    unixodbc unixodbc-dev tdsodbc
    mariadb-server mariadb-client libmariadb-dev
    postgresql postgresql-client libpq-dev sqlite3 libsqlite3-dev
    libgtest-dev libgmock-dev
    time python3
    groff-base
    dpkg-dev file desktop-file-utils appstream shared-mime-info libxml2-utils
)
# The SQL Server script checker of the tests runs on node and npm. A machine
# that already has both (from another build of node, which brings its own npm
# and conflicts with Debian's) keeps them.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
