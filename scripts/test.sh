#!/usr/bin/env bash
# Sets the machine up, builds, starts a PostgreSQL server and registers the
# ODBC drivers for the tests, then runs the whole suite with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh
build_dir=${VETTREL_BUILD_DIR:-build}

work=$(mktemp -d /tmp/vettrel-test.XXXXXX)
chmod 755 "$work"
cleanup() { bash "$root/scripts/pg_server.sh" stop "$work/pg" || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/pg"
bash scripts/pg_server.sh start "$work/pg"
source "$work/pg/env"

# ODBC drivers registered for the tests only, not in the system's odbcinst.ini.
odbc_lib=$(dirname "$(find /usr/lib -name psqlodbcw.so | head -1)")
mkdir -p "$work/odbc"
cat >"$work/odbc/odbcinst.ini" <<INI
[Vettrel SQLite3]
Driver=$odbc_lib/libsqlite3odbc.so
[Vettrel PostgreSQL]
Driver=$odbc_lib/psqlodbcw.so
[Vettrel FreeTDS]
Driver=$odbc_lib/libtdsodbc.so
INI
cat >"$work/odbc/odbc.ini" <<INI
[VettrelPG]
Driver=Vettrel PostgreSQL
Servername=$VETTREL_PG_HOST
Port=$VETTREL_PG_PORT
Database=$VETTREL_PG_DATABASE
INI
export ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini"
export VETTREL_ODBC_SQLITE_DRIVER="Vettrel SQLite3" VETTREL_ODBC_PG_DRIVER="Vettrel PostgreSQL"
export VETTREL_ODBC_FREETDS_DRIVER="Vettrel FreeTDS" VETTREL_ODBC_PG_DSN="VettrelPG"

# Each test keeps its embedded catalogs and settings under the run's folder.
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen

ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
