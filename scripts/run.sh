#!/usr/bin/env bash
# Sets the machine up, builds and starts Vettrel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
exec "${VETTREL_BUILD_DIR:-build}/vettrel"
