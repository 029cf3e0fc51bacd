#!/usr/bin/env bash
# Sets the machine up, builds, starts PostgreSQL servers and registers the
# ODBC drivers for the tests (scripts/test_env.sh), then runs the whole suite
# with ctest. Warnings are errors here (VETTREL_WERROR), not in a plain
# developer build.
set -euo pipefail
cd "$(dirname "$0")/.."
VETTREL_CMAKE_ARGS="-DVETTREL_WERROR=ON ${VETTREL_CMAKE_ARGS:-}" bash scripts/setup.sh
build_dir=${VETTREL_BUILD_DIR:-build}

source scripts/test_env.sh
vettrel_test_env_start

ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
