#!/usr/bin/env bash
# The whole suite of scripts/test.sh built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan (Qt itself is not instrumented).
# Any report fails its test. Leaks are reported too, except those inside the
# system libraries listed in scripts/lsan.supp.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=${VETTREL_ASAN_BUILD_DIR:-build-asan}
VETTREL_BUILD_DIR=$build_dir VETTREL_CMAKE_ARGS="-DVETTREL_SANITIZE=ON ${VETTREL_CMAKE_ARGS:-}" bash scripts/setup.sh

source scripts/test_env.sh
vettrel_test_env_start

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build_dir" --output-on-failure -j"${VETTREL_JOBS:-$(nproc)}" --timeout 900 "$@"
