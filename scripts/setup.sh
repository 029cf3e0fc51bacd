#!/usr/bin/env bash
# Installs the Debian packages that are missing and builds build/vettrel.
#   scripts/setup.sh [extra packages...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_packages.sh "$@"

build_dir=${VETTREL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" ${VETTREL_CMAKE_ARGS:-} >/dev/null
cmake --build "$build_dir" -j"${VETTREL_JOBS:-$(nproc)}"
