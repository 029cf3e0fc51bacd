#!/usr/bin/env bash
# Sourced: registers the ODBC drivers (sqliteodbc, psqlODBC, FreeTDS) and a
# DSN on the PostgreSQL server named by VETTREL_PG_* in a run-local
# odbcinst.ini, not the system's, and exports what the tests and the
# benchmark read.
#   vettrel_odbc_register DIR
vettrel_odbc_register() {
  local dir=$1 odbc_lib
  odbc_lib=$(dirname "$(find /usr/lib -name psqlodbcw.so | head -1)")
  mkdir -p "$dir"
  cat >"$dir/odbcinst.ini" <<INI
[Vettrel SQLite3]
Driver=$odbc_lib/libsqlite3odbc.so
[Vettrel PostgreSQL]
Driver=$odbc_lib/psqlodbcw.so
[Vettrel FreeTDS]
Driver=$odbc_lib/libtdsodbc.so
INI
  cat >"$dir/odbc.ini" <<INI
[VettrelPG]
Driver=Vettrel PostgreSQL
Servername=$VETTREL_PG_HOST
Port=$VETTREL_PG_PORT
Database=$VETTREL_PG_DATABASE
INI
  export ODBCSYSINI="$dir" ODBCINI="$dir/odbc.ini"
  export VETTREL_ODBC_SQLITE_DRIVER="Vettrel SQLite3" VETTREL_ODBC_PG_DRIVER="Vettrel PostgreSQL"
  export VETTREL_ODBC_FREETDS_DRIVER="Vettrel FreeTDS" VETTREL_ODBC_PG_DSN="VettrelPG"
}
