#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, kept in one folder.
#   pg_server.sh start|stop|kill|suspend|resume|status DIR
# start writes DIR/env with the VETTREL_PG_* variables the tests read.
set -euo pipefail
cmd=$1; dir=$2
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
port=${VETTREL_PG_PORT:-55432}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
# Something else may hold the port (another run's server): move on by tens,
# so the two servers a run starts side by side never pick the same one.
port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
postmaster_pid() { head -1 "$dir/data/postmaster.pid" 2>/dev/null || true; }
cluster_pids() {
  local pid; pid=$(postmaster_pid)
  [ -n "$pid" ] || return 0
  echo "$pid"; pgrep -P "$pid" || true
}

case "$cmd" in
  start)
    if [ ! -d "$dir/data" ]; then
      while port_busy "$port"; do port=$((port + 10)); done
      mkdir -p "$dir/sock"
      [ "$(id -u)" -eq 0 ] && chown -R postgres "$dir"
      pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
      printf '%s\n' "$pw" > "$dir/pwfile"
      [ "$(id -u)" -eq 0 ] && chown postgres "$dir/pwfile"
      chmod 600 "$dir/pwfile"
      as_owner "$bin/initdb" -D "$dir/data" -U postgres --pwfile="$dir/pwfile" \
        --auth=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
      cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$dir/sock'
fsync = off
synchronous_commit = off
full_page_writes = off
max_connections = 200
CONF
    fi
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 start >/dev/null
    pw=$(cat "$dir/pwfile")
    if [ ! -f "$dir/env" ]; then
      PGPASSWORD=$pw "$bin/psql" -h "$dir/sock" -p "$port" -U postgres -d postgres -qAt \
        -c "CREATE ROLE vettrel LOGIN PASSWORD '$pw'" -c "CREATE DATABASE vettrel_test OWNER vettrel" >/dev/null
      cat >"$dir/env" <<ENV
export VETTREL_PG_HOST='$dir/sock'
export VETTREL_PG_PORT='$port'
export VETTREL_PG_USER='vettrel'
export VETTREL_PG_PASSWORD='$pw'
export VETTREL_PG_DATABASE='vettrel_test'
export VETTREL_PG_CTL='$(cd "$(dirname "$0")" && pwd)/pg_server.sh'
export VETTREL_PG_DIR='$dir'
ENV
      chmod 600 "$dir/env"
    fi
    ;;
  stop)
    pid=$(postmaster_pid)
    [ -z "$pid" ] || kill -CONT $(cluster_pids) 2>/dev/null || true
    [ -z "$pid" ] || as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 30 stop >/dev/null 2>&1 || true
    ;;
  kill)
    pids=$(cluster_pids)
    [ -z "$pids" ] || kill -KILL $pids 2>/dev/null || true
    # Until they are dead; a killed postmaster that nobody has reaped yet
    # still passes PostgreSQL's own check of its lock files, so both go too.
    for _ in $(seq 50); do
      alive=0
      for p in $pids; do
        state=$(cut -d' ' -f3 "/proc/$p/stat" 2>/dev/null || echo gone)
        [ "$state" = gone ] || [ "$state" = Z ] || alive=1
      done
      [ "$alive" -eq 0 ] && break
      sleep 0.1
    done
    rm -f "$dir/data/postmaster.pid" "$dir"/sock/.s.PGSQL.*.lock
    ;;
  suspend) kill -STOP $(cluster_pids) ;;
  resume) kill -CONT $(cluster_pids) ;;
  status) as_owner "$bin/pg_ctl" -D "$dir/data" status >/dev/null ;;
  *) echo "usage: $0 start|stop|kill|suspend|resume|status DIR" >&2; exit 2 ;;
esac
