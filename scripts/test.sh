#!/usr/bin/env bash
# Sets the machine up, builds, starts PostgreSQL servers and registers the
# ODBC drivers for the tests (scripts/test_env.sh), then runs the whole suite
# with ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${VETTREL_BUILD_DIR:-build}

source scripts/test_env.sh
vettrel_test_env_start

ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" --timeout 600 "$@"
