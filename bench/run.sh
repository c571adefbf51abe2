#!/usr/bin/env bash
# The benchmark: Tabvault against the mdbtools command-line tools, on Access
# files written by tabvault-benchgen, each figure printed next to the peer's
# from the same run on the same file.
#   1. dump:    tabvault convert FILE --dump OUT --dialect mysql
#               against mdb-schema FILE mysql + mdb-export -I mysql FILE T, every table
#   2. load:    tabvault convert FILE --server mysql://...
#               against the same mdbtools output piped into the mariadb client,
#               both into one private MariaDB server started here
#               with --jobs 1 (one connection) and the default (4 at once);
#               tabvault convert FILE --server postgresql://... against
#               mdb-schema FILE postgres + mdb-export -I postgres piped into psql,
#               both into one private PostgreSQL server started here;
#               tabvault convert FILE --server sqlite:DB against
#               mdb-schema FILE sqlite + mdb-export -I sqlite piped into sqlite3
#   3. listing: tabvault tables FILE against mdb-tables + mdb-count of every table
#   4. growth:  1-3 at 10,000, 100,000 and 1,000,000 rows in the main table
#   5. SQL Server: tabvault convert FILE --server mssql://... over FreeTDS into
#               the TDS test double (tests/support/tds), which answers every
#               statement at once: rows per second of our side and round trips
#               per 1,000 rows (no peer: mdbtools has no SQL Server path)
# Wall time is the best of a few runs; peak memory is the largest resident set
# of any one process of the command (GNU time's "Maximum resident set size").
# A ratio below 1 means Tabvault takes less.
#
#   bench/run.sh [--quick] [--sizes "N ..."] [--repeat N] [--no-load] [--loads "KIND ..."]
#                [--build DIR] [--keep DIR]
#     --quick    sizes 10,000 and 100,000 only
#     --no-load  skip the loading
#     --loads    which loads to run, of mysql postgresql sqlite (default all)
#     --keep DIR keep the generated files and dumps in DIR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
sizes="10000 100000 1000000"
repeat=3
load=1
build="$root/build/bench-release"
keep=""
loads="mysql postgresql sqlite"
while (($#)); do
    case "$1" in
    --quick) sizes="10000 100000" ;;
    --sizes) sizes=$2; shift ;;
    --repeat) repeat=$2; shift ;;
    --no-load) load=0 ;;
    --loads) loads=$2; shift ;;
    --build) build=$2; shift ;;
    --keep) keep=$2; shift ;;
    -h | --help) sed -n '2,31p' "$0"; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
    esac
    shift
done

# A fresh machine and clone: the packages first, then a build tree of our own.
for tool in cmake mdb-schema mdb-export mdb-tables mdb-count mariadb psql sqlite3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { "$root/scripts/setup.sh"; break; }
done

echo "== building (Release) in $build"
mkdir -p "$build"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >"$build/configure.log" 2>&1 \
    || { cat "$build/configure.log" >&2; exit 1; }
cmake --build "$build" --target tabvault tabvault-benchgen tabvault-tds-double -j"$(nproc)" >"$build/build.log" 2>&1 \
    || { tail -30 "$build/build.log" >&2; exit 1; }
tabvault="$build/src/app/tabvault"
benchgen="$build/bench/generator/tabvault-benchgen"
tdsdouble="$build/tests/support/tds/tabvault-tds-double"

work=$(mktemp -d /tmp/tabvault-bench.XXXXXX)
server_dir="$work/mariadb"
server_started=0
# Apart from $work: the server runs as its own user, who must reach the folder.
pg_dir=""
pg_started=0
loads_into() { ((load)) && [[ " $loads " == *" $1 "* ]]; }
cleanup() {
    if ((server_started)); then "$root/scripts/mariadb-test-server.sh" stop "$server_dir" || true; fi
    if ((pg_started)); then "$root/scripts/postgresql-test-server.sh" stop "$pg_dir" || true; fi
    if [ -n "$keep" ]; then mkdir -p "$keep" && cp -r "$work"/*.mdb "$work"/*.sql "$keep"/ 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# ---- measuring --------------------------------------------------------------

# run_timed OUTFILE CMD...: runs CMD once with its output to OUTFILE; sets
# wall (seconds) and peak (MiB). Fails loudly when CMD fails.
run_timed() {
    local out=$1; shift
    local t0 t1
    t0=$(date +%s%N)
    if ! /usr/bin/time -f '%M' -o "$work/time.txt" "$@" >"$out" 2>"$work/stderr.txt"; then
        echo "FAILED: $*" >&2
        tail -20 "$work/stderr.txt" | cut -c1-300 >&2
        exit 1
    fi
    t1=$(date +%s%N)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    peak=$(awk '/^[0-9]+$/ { printf "%.1f", $1 / 1024 }' "$work/time.txt")
}

# best OUTFILE CMD...: the best wall time of $repeat runs (and that run's peak).
best() {
    local out=$1; shift
    local bw="" bp=""
    for ((r = 0; r < repeat; ++r)); do
        ${before_each:-true}
        run_timed "$out" "$@"
        if [ -z "$bw" ] || awk -v a="$wall" -v b="$bw" 'BEGIN { exit !(a < b) }'; then bw=$wall; bp=$peak; fi
    done
    wall=$bw
    peak=$bp
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

results="$work/results.txt"
: >"$results"
row() { printf '%-9s %-9s %9s %9s %6s %10s %10s %6s\n' "$@" | tee -a "$results"; }
header() {
    printf '\n%s\n' "$1" | tee -a "$results"
    row "rows" "what" "Tabvault" "mdbtools" "ratio" "Tabvault" "mdbtools" "ratio"
    row "" "" "s" "s" "" "MiB" "MiB" ""
}

# The mdbtools peers, as scripts so that GNU time measures the whole of each.
cat >"$work/mdbtools-dump.sh" <<'EOF'
#!/usr/bin/env bash
# mdb-schema, then mdb-export -I of every user table, in catalogue order.
set -euo pipefail
file=$1
mdb-schema "$file" mysql 2>/dev/null
mdb-tables -1 "$file" | while IFS= read -r t; do mdb-export -I mysql "$file" "$t"; done
EOF
cat >"$work/mdbtools-load.sh" <<'EOF'
#!/usr/bin/env bash
# The dump above piped into the mariadb client (password from MYSQL_PWD).
# mdb-schema makes a Byte column a signed tinyint, which refuses 128 to 255 in
# the server's strict mode; the session is made lenient so that the pipeline
# runs to its end (those values are then clamped to 127: a fault of the peer,
# which the figures do not hide).
set -euo pipefail
"$(dirname "$0")/mdbtools-dump.sh" "$1" \
    | mariadb --no-defaults --init-command="set session sql_mode = ''" -h "$2" -P "$3" -u "$4" "$5"
EOF
cat >"$work/mdbtools-count.sh" <<'EOF'
#!/usr/bin/env bash
# mdb-tables, then mdb-count of every user table.
set -euo pipefail
mdb-tables -1 "$1" | while IFS= read -r t; do printf '%s:' "$t"; mdb-count "$1" "$t"; done
EOF
cat >"$work/mdbtools-pg-load.sh" <<'EOF'
#!/usr/bin/env bash
# mdb-schema FILE postgres and mdb-export -I postgres of every user table,
# piped into psql (password from PGPASSWORD). -B writes Yes/No as TRUE and
# FALSE: psql refuses 0 and 1 for the boolean columns mdb-schema makes.
set -euo pipefail
file=$1
{
    mdb-schema "$file" postgres 2>/dev/null
    mdb-tables -1 "$file" | while IFS= read -r t; do mdb-export -B -I postgres "$file" "$t"; done
} | psql -X -q -h "$2" -p "$3" -U "$4" -d "$5" >/dev/null
EOF
cat >"$work/mdbtools-sqlite-load.sh" <<'EOF'
#!/usr/bin/env bash
# mdb-schema FILE sqlite and mdb-export -I sqlite of every user table, piped
# into sqlite3 inside one transaction, as Tabvault loads each table in one
# (in autocommit sqlite3 would wait for the disk after every statement).
set -euo pipefail
file=$1
{
    echo "BEGIN;"
    mdb-schema "$file" sqlite 2>/dev/null
    mdb-tables -1 "$file" | while IFS= read -r t; do mdb-export -I sqlite "$file" "$t"; done
    echo "COMMIT;"
} | sqlite3 -batch "$2"
EOF
chmod +x "$work"/mdbtools-*.sh

if loads_into postgresql; then
    echo "== starting a private PostgreSQL server"
    pg_dir=$(mktemp -d /tmp/tabvault-bench-postgresql.XXXXXX)
    pg_started=1
    eval "$("$root/scripts/postgresql-test-server.sh" start "$pg_dir")"
    pg_started=1
    export PGPASSWORD=$TABVAULT_TEST_PG_PASSWORD
    pg() { psql -X -q -At -h "$TABVAULT_TEST_PG_HOST" -p "$TABVAULT_TEST_PG_PORT" -U "$TABVAULT_TEST_PG_USER" "$@"; }
    reset_pg_db() {
        pg -d postgres -c "drop database if exists $1" >/dev/null 2>&1
        [ -z "${2:-}" ] || pg -d postgres -c "create database $1" >/dev/null
    }
    reset_pg_tabvault() { reset_pg_db bench_tabvault; }
    reset_pg_mdbtools() { reset_pg_db bench_mdbtools create; }
    echo "   server $(pg -d postgres -c "select version()" | cut -d, -f1), shared_buffers $(pg -d postgres -c "show shared_buffers"), synchronous_commit $(pg -d postgres -c "show synchronous_commit")"
fi

# pg_total DB, sqlite_total FILE: the rows of every table there.
pg_total() {
    local db=$1 total=0 n t
    while IFS= read -r t; do
        n=$(pg -d "$db" -c "select count(*) from \"${t//\"/\"\"}\"")
        total=$((total + n))
    done < <(pg -d "$db" -c "select tablename from pg_tables where schemaname = 'public'")
    echo "$total"
}
sqlite_total() {
    local db=$1 total=0 n t
    while IFS= read -r t; do
        n=$(sqlite3 "$db" "select count(*) from \"${t//\"/\"\"}\"")
        total=$((total + n))
    done < <(sqlite3 "$db" "select name from sqlite_master where type = 'table' and name not like 'sqlite%'")
    echo "$total"
}

if loads_into mysql; then
    echo "== starting a private MariaDB server"
    # Both sides load into this one server. At 1,000,000 rows the Orders
    # table holds about 260 MiB, and the closing key rebuilds it beside
    # itself: the buffer pool and the redo log are sized to hold that, as a
    # server meant for such loads would be (the tests' server keeps 256 MiB).
    eval "$(TABVAULT_TEST_MYSQL_SERVER_OPTIONS="--innodb-buffer-pool-size=1G --innodb-log-file-size=1G" \
        "$root/scripts/mariadb-test-server.sh" start "$server_dir")"
    server_started=1
    export MYSQL_PWD=$TABVAULT_TEST_MYSQL_PASSWORD
    export TABVAULT_SERVER_PASSWORD=$TABVAULT_TEST_MYSQL_PASSWORD
    reset_tabvault_db() { sql -e "drop database if exists bench_tabvault"; }
    reset_mdbtools_db() { sql -e "drop database if exists bench_mdbtools; create database bench_mdbtools"; }
    sql() { mariadb --no-defaults -h "$TABVAULT_TEST_MYSQL_HOST" -P "$TABVAULT_TEST_MYSQL_PORT" -u "$TABVAULT_TEST_MYSQL_USER" -N -B "$@"; }
    mariadb --no-defaults -S "$TABVAULT_TEST_MYSQL_SOCKET" -uroot -N -B \
        -e "select concat('   server ', version(), ', innodb_buffer_pool_size ', @@innodb_buffer_pool_size div 1048576, ' MiB, innodb_log_file_size ', @@innodb_log_file_size div 1048576, ' MiB, innodb_flush_log_at_trx_commit ', @@innodb_flush_log_at_trx_commit)"
fi

# expected_total FILE: the rows of every user table, by mdb-count.
expected_total() { bash "$work/mdbtools-count.sh" "$1" | awk -F: '{ s += $NF } END { print s }'; }

# server_total DB: the rows of every table of DB on the server.
server_total() {
    local db=$1 total=0 n t
    while IFS= read -r t; do
        n=$(sql -e "select count(*) from \`$db\`.\`$t\`")
        total=$((total + n))
    done < <(sql -e "select table_name from information_schema.tables where table_schema = '$db'")
    echo "$total"
}

# ---- the runs ---------------------------------------------------------------

# tds_run FILE: the SQL Server path into a fresh TDS test double; sets wall,
# peak, requests (every message the double received after the login) and
# row_requests (the inserts and the statements of their transactions).
tds_run() {
    local file=$1 port_file="$work/tds.port" pid
    rm -f "$port_file"
    "$tdsdouble" "$port_file" >"$work/tds.out" 2>&1 &
    pid=$!
    for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.05; done
    [ -s "$port_file" ] || { echo "the TDS test double did not start" >&2; cat "$work/tds.out" >&2; exit 1; }
    TABVAULT_SERVER_PASSWORD=bench run_timed "$work/tds.log" "$tabvault" convert "$file" \
        --server "mssql://bench@127.0.0.1:$(cat "$port_file")/bench"
    kill -TERM "$pid"
    wait "$pid" || true
    requests=$(awk '/^requests / { print $2 }' "$work/tds.out")
    row_requests=$(awk '/^row batches / { print $3 }' "$work/tds.out")
}

declare -A dump_t dump_p load_t load_p load1_t load1_p list_t list_p tds_t tds_p tds_r tds_q tds_rows
declare -A pgload_t pgload_p liteload_t liteload_p
for n in $sizes; do
    file="$work/bench-$n.mdb"
    echo "== generating $file ($n rows in Orders)"
    "$benchgen" --rows "$n" "$file" >/dev/null
    total=$(expected_total "$file")
    echo "   $(du -m "$file" | cut -f1) MiB, $total rows in all"

    reps=$repeat
    ((n < 1000000)) || repeat=1

    # Each run writes a script that is not there yet, on both sides: what a
    # file system takes to free the last run's copy is no part of either.
    before_each="rm -f $work/tv-$n.sql"
    best "$work/tv-$n.sql.log" "$tabvault" convert "$file" --dump "$work/tv-$n.sql" --dialect mysql
    tw=$wall tp=$peak
    before_each="rm -f $work/mdb-$n.sql"
    best "$work/mdb-$n.sql" "$work/mdbtools-dump.sh" "$file"
    mw=$wall mp=$peak
    before_each=""
    tv_rows=$(grep -ci '^insert into' "$work/tv-$n.sql" || true)
    mdb_rows=$(grep -o '^INSERT INTO\|), (' "$work/mdb-$n.sql" | wc -l)
    [ "$tv_rows" = "$total" ] || { echo "Tabvault's dump holds $tv_rows row statements, not $total" >&2; exit 1; }
    [ "$mdb_rows" = "$total" ] || echo "   note: counted $mdb_rows rows in mdbtools' dump, not $total" >&2
    dump_t[$n]="$tw $mw"
    dump_p[$n]="$tp $mp"
    echo "   dump: Tabvault $tw s, $tp MiB ($(du -m "$work/tv-$n.sql" | cut -f1) MiB written); mdbtools $mw s, $mp MiB"

    best "$work/tv-$n.tables" "$tabvault" tables "$file"
    lw=$wall lp=$peak
    best "$work/mdb-$n.tables" "$work/mdbtools-count.sh" "$file"
    cmp -s "$work/tv-$n.tables" "$work/mdb-$n.tables" || { echo "   note: the listings differ:" >&2; diff "$work/tv-$n.tables" "$work/mdb-$n.tables" >&2 || true; }
    list_t[$n]="$lw $wall"
    list_p[$n]="$lp $peak"
    echo "   listing: Tabvault $lw s; mdbtools $wall s"

    if loads_into mysql; then
        h=$TABVAULT_TEST_MYSQL_HOST p=$TABVAULT_TEST_MYSQL_PORT u=$TABVAULT_TEST_MYSQL_USER
        before_each=reset_tabvault_db
        best "$work/tv-$n.load.log" "$tabvault" convert "$file" --server "mysql://$u@$h:$p/bench_tabvault" --jobs 1
        t1w=$wall t1p=$peak
        got=$(server_total bench_tabvault)
        [ "$got" = "$total" ] || { echo "Tabvault loaded $got rows with --jobs 1, not $total" >&2; exit 1; }
        best "$work/tv-$n.load.log" "$tabvault" convert "$file" --server "mysql://$u@$h:$p/bench_tabvault"
        tw=$wall tp=$peak
        got=$(server_total bench_tabvault)
        [ "$got" = "$total" ] || { echo "Tabvault loaded $got rows, not $total" >&2; exit 1; }
        before_each=reset_mdbtools_db
        best "$work/mdb-$n.load.log" "$work/mdbtools-load.sh" "$file" "$h" "$p" "$u" bench_mdbtools
        mw=$wall mp=$peak
        got=$(server_total bench_mdbtools)
        [ "$got" = "$total" ] || echo "   note: mdbtools loaded $got rows, not $total" >&2
        before_each=""
        load_t[$n]="$tw $mw"
        load_p[$n]="$tp $mp"
        load1_t[$n]="$t1w $mw"
        load1_p[$n]="$t1p $mp"
        sql -e "drop database if exists bench_tabvault; drop database if exists bench_mdbtools"
        echo "   load: Tabvault $tw s, $tp MiB (--jobs 1: $t1w s, $t1p MiB); mdbtools + mariadb $mw s, $mp MiB"
    fi

    if [ -f /usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so ] || odbcinst -q -d 2>/dev/null | grep -qi tds; then
        bw="" bp="" br="" bq=""
        for ((r = 0; r < repeat; ++r)); do
            tds_run "$file"
            if [ -z "$bw" ] || awk -v a="$wall" -v b="$bw" 'BEGIN { exit !(a < b) }'; then bw=$wall bp=$peak br=$requests bq=$row_requests; fi
        done
        grep -q "failed\|cancelled" "$work/tds.log" && { echo "the SQL Server run failed:" >&2; cat "$work/tds.log" >&2; exit 1; }
        tds_t[$n]=$bw tds_p[$n]=$bp tds_r[$n]=$br tds_q[$n]=$bq tds_rows[$n]=$total
        echo "   SQL Server into the TDS double: $bw s, $bp MiB, $br round trips ($bq of the rows) for $total rows"
    fi
    if loads_into postgresql; then
        h=$TABVAULT_TEST_PG_HOST p=$TABVAULT_TEST_PG_PORT u=$TABVAULT_TEST_PG_USER
        before_each=reset_pg_tabvault
        TABVAULT_SERVER_PASSWORD=$PGPASSWORD best "$work/tv-$n.pgload.log" \
            "$tabvault" convert "$file" --server "postgresql://$u@$h:$p/bench_tabvault"
        tw=$wall tp=$peak
        got=$(pg_total bench_tabvault)
        [ "$got" = "$total" ] || { echo "Tabvault loaded $got rows into PostgreSQL, not $total" >&2; exit 1; }
        before_each=reset_pg_mdbtools
        best "$work/mdb-$n.pgload.log" "$work/mdbtools-pg-load.sh" "$file" "$h" "$p" "$u" bench_mdbtools
        mw=$wall mp=$peak
        got=$(pg_total bench_mdbtools)
        [ "$got" = "$total" ] || echo "   note: mdbtools loaded $got rows into PostgreSQL, not $total" >&2
        before_each=""
        pgload_t[$n]="$tw $mw"
        pgload_p[$n]="$tp $mp"
        reset_pg_db bench_tabvault
        reset_pg_db bench_mdbtools
        echo "   PostgreSQL load: Tabvault $tw s, $tp MiB; mdbtools + psql $mw s, $mp MiB"
    fi
    if loads_into sqlite; then
        reset_lite_tabvault() { rm -f "$work/tv.db"; }
        reset_lite_mdbtools() { rm -f "$work/mdb.db"; }
        before_each=reset_lite_tabvault
        best "$work/tv-$n.liteload.log" "$tabvault" convert "$file" --server "sqlite:$work/tv.db"
        tw=$wall tp=$peak
        got=$(sqlite_total "$work/tv.db")
        [ "$got" = "$total" ] || { echo "Tabvault loaded $got rows into SQLite, not $total" >&2; exit 1; }
        before_each=reset_lite_mdbtools
        best "$work/mdb-$n.liteload.log" "$work/mdbtools-sqlite-load.sh" "$file" "$work/mdb.db"
        mw=$wall mp=$peak
        got=$(sqlite_total "$work/mdb.db")
        [ "$got" = "$total" ] || echo "   note: mdbtools loaded $got rows into SQLite, not $total" >&2
        before_each=""
        liteload_t[$n]="$tw $mw"
        liteload_p[$n]="$tp $mp"
        rm -f "$work/tv.db" "$work/mdb.db"
        echo "   SQLite load: Tabvault $tw s, $tp MiB; mdbtools + sqlite3 $mw s, $mp MiB"
    fi
    repeat=$reps
    rm -f "$work"/*-"$n".sql
done

# ---- the figures ------------------------------------------------------------

table() {
    local title=$1 what=$2 n
    local -n times=$3 peaks=$4
    header "$title"
    for n in $sizes; do
        [ -n "${times[$n]:-}" ] || continue
        read -r a b <<<"${times[$n]}"
        read -r c d <<<"${peaks[$n]}"
        row "$n" "$what" "$a" "$b" "$(ratio "$a" "$b")" "$c" "$d" "$(ratio "$c" "$d")"
    done
}
echo
echo "Figures (best of $repeat runs below 1,000,000 rows, one run at 1,000,000; ratio = Tabvault / mdbtools)" | tee -a "$results"
table "1. Dump generation: tabvault convert --dump --dialect mysql | mdb-schema mysql + mdb-export -I mysql" dump dump_t dump_p
if loads_into mysql; then
    table "2. Loading into MariaDB: tabvault convert --server | mdbtools dump piped into mariadb" load load_t load_p
    table "2b. The same with tabvault convert --server --jobs 1 (one connection)" load-j1 load1_t load1_p
fi
if loads_into postgresql; then
    table "2c. Loading into PostgreSQL: tabvault convert --server postgresql:// | mdb-schema postgres + mdb-export -I postgres into psql" load pgload_t pgload_p
fi
if loads_into sqlite; then
    table "2d. Loading into SQLite: tabvault convert --server sqlite: | mdb-schema sqlite + mdb-export -I sqlite into sqlite3" load liteload_t liteload_p
fi
table "3. Listing: tabvault tables | mdb-tables + mdb-count of every table" list list_t list_p
echo
echo "4. Growth: read each table above down its rows column (10,000 -> 100,000 -> 1,000,000)." | tee -a "$results"
if ((${#tds_t[@]})); then
    printf '\n%s\n' "5. SQL Server over FreeTDS into the TDS test double (answers at once; no peer)" | tee -a "$results"
    printf '%-9s %9s %9s %12s %12s %16s\n' "rows" "s" "MiB" "rows/s" "trips/1000" "row trips/1000" | tee -a "$results"
    for n in $sizes; do
        [ -n "${tds_t[$n]:-}" ] || continue
        printf '%-9s %9s %9s %12s %12s %16s\n' "$n" "${tds_t[$n]}" "${tds_p[$n]}" \
            "$(awk -v r="${tds_rows[$n]}" -v s="${tds_t[$n]}" 'BEGIN { printf "%.0f", r / s }')" \
            "$(awk -v q="${tds_r[$n]}" -v r="${tds_rows[$n]}" 'BEGIN { printf "%.2f", q * 1000 / r }')" \
            "$(awk -v q="${tds_q[$n]}" -v r="${tds_rows[$n]}" 'BEGIN { printf "%.2f", q * 1000 / r }')" | tee -a "$results"
    done
fi
[ -z "$keep" ] || { mkdir -p "$keep"; cp "$results" "$keep/"; }
