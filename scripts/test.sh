#!/usr/bin/env bash
# Sets the machine up, builds, starts PostgreSQL servers and registers the
# ODBC drivers for the tests (scripts/test_env.sh), then runs the whole suite
# with ctest. Warnings are errors here (VETTREL_WERROR), not in a plain
# developer build.
set -euo pipefail
cd "$(dirname "$0")/.."
VETTREL_CMAKE_ARGS="-DVETTREL_WERROR=ON ${VETTREL_CMAKE_ARGS:-}" bash scripts/setup.sh
build_dir=${VETTREL_BUILD_DIR:-build}

# The program once more as a unity build, each library's sources compiled
# as one file, so that two files' names at file scope cannot clash
# unnoticed; VETTREL_UNITY_CHECK=0 leaves it out.
if [[ ${VETTREL_UNITY_CHECK:-1} != 0 ]]; then
  cmake -S . -B "$build_dir-unity" -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 -DVETTREL_WERROR=ON >/dev/null
  cmake --build "$build_dir-unity" -j"${VETTREL_JOBS:-$(nproc)}" --target vettrel
fi

source scripts/test_env.sh
vettrel_test_env_start

ctest --test-dir "$build_dir" --output-on-failure -j"${VETTREL_JOBS:-$(nproc)}" --timeout 600 "$@"
