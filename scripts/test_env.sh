#!/usr/bin/env bash
# Sourced by scripts/test.sh and scripts/test_sanitized.sh: starts the
# throwaway PostgreSQL servers, registers the ODBC drivers in a test-local
# odbcinst.ini and exports what the tests read. Removed again on exit.
#   source scripts/test_env.sh; vettrel_test_env_start
# The suite's server listens on VETTREL_PG_PORT (55432); a second one, which
# the failing-server tests stop, kill and suspend, on VETTREL_PG2_PORT (55433).

vettrel_test_env_cleanup() {
  local d
  for d in "$vettrel_test_work/pg" "$vettrel_test_work/pg2"; do
    [ -d "$d" ] && { bash "$vettrel_root/scripts/pg_server.sh" resume "$d" 2>/dev/null || true
                     bash "$vettrel_root/scripts/pg_server.sh" stop "$d" || true; }
  done
  rm -rf "$vettrel_test_work"
}

vettrel_test_env_start() {
  vettrel_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  vettrel_test_work=$(mktemp -d /tmp/vettrel-test.XXXXXX)
  chmod 755 "$vettrel_test_work"
  trap vettrel_test_env_cleanup EXIT
  local work=$vettrel_test_work ctl=$vettrel_root/scripts/pg_server.sh
  local port=${VETTREL_PG_PORT:-55432}
  local port2=${VETTREL_PG2_PORT:-$((port + 1))}

  mkdir -p "$work/pg" "$work/pg2"
  # Both at once: initdb is most of the start-up time.
  VETTREL_PG_PORT=$port bash "$ctl" start "$work/pg" &
  local first=$!
  VETTREL_PG_PORT=$port2 bash "$ctl" start "$work/pg2"
  wait "$first"

  # The second server's variables under VETTREL_PG2_*.
  eval "$(sed -n 's/^export VETTREL_PG_\([A-Z]*\)=/export VETTREL_PG2_\1=/p' "$work/pg2/env")"
  source "$work/pg/env"

  # ODBC drivers registered for the tests only, not in the system's odbcinst.ini.
  source "$vettrel_root/scripts/odbc_env.sh"
  vettrel_odbc_register "$work/odbc"

  # Each test keeps its embedded catalogs and settings under the run's folder.
  export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
  export QT_QPA_PLATFORM=offscreen
  # Every engine is up now: a test that finds one missing fails instead of
  # skipping (tests/data_access/missing_engine.h).
  export VETTREL_REQUIRE_ENGINES=1
}
