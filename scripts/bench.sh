#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and prints their table.
# A throwaway PostgreSQL server is started for the PostgreSQL, psqlODBC and
# status-refresh figures and stopped again (on VETTREL_PG_PORT when set);
# sqliteodbc and psqlODBC are registered for this run only; an Xvfb server
# is started for the start-up under X. Extra arguments go to the benchmark
# program (sizes: bench/main.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=build-bench
VETTREL_JOBS=${VETTREL_JOBS:-$(nproc)} VETTREL_BUILD_DIR=$build_dir VETTREL_CMAKE_ARGS="-DVETTREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release" \
  bash scripts/setup.sh >/dev/null
uptime >&2 # the machine's load, to read beside the figures

work=$(mktemp -d /tmp/vettrel-bench.XXXXXX)
chmod 755 "$work"
xvfb_pid=
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  bash "$root/scripts/pg_server.sh" resume "$work/pg" 2>/dev/null || true
  bash "$root/scripts/pg_server.sh" stop "$work/pg" || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/pg"
# A port nobody listens on, unless one is given.
if [ -z "${VETTREL_PG_PORT:-}" ]; then
  for p in $(seq 55460 55520); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then VETTREL_PG_PORT=$p; break; fi
  done
fi
export VETTREL_PG_PORT
bash scripts/pg_server.sh start "$work/pg"
source "$work/pg/env"
source scripts/odbc_env.sh
vettrel_odbc_register "$work/odbc"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen
# An X server of its own, on a display nobody uses, for the start-up figure.
if command -v Xvfb >/dev/null; then
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] && export VETTREL_BENCH_DISPLAY=":$(tr -d '\n' <"$work/display")"
fi

"$build_dir/bench/vettrel_bench" --dir "$work" "$@"
