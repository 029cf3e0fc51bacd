#!/usr/bin/env bash
# The tests that wait on servers and cancel, built with ThreadSanitizer in
# build-tsan (Qt and the drivers are not instrumented, so only what the
# program's own threads do is watched). Any report fails its test.
#   bash scripts/test_threads.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${VETTREL_TSAN_BUILD_DIR:-build-tsan}
bash scripts/install_packages.sh
cmake -S . -B "$build_dir" -DVETTREL_TSAN=ON ${VETTREL_CMAKE_ARGS:-} >/dev/null
waiting='test_feedback|test_failing_server|test_window_close|test_odbc_cancel|test_lost_connection|test_providers|test_components'
targets=$(echo "$waiting" | tr '|' ' ')
cmake --build "$build_dir" -j"${VETTREL_JOBS:-$(nproc)}" --target $targets

source scripts/test_env.sh
vettrel_test_env_start

export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:die_after_fork=0:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp"
ctest --test-dir "$build_dir" --output-on-failure -j"${VETTREL_JOBS:-$(nproc)}" --timeout 900 -R "^($waiting)\$" "$@"
