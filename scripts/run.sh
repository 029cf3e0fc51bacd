#!/usr/bin/env bash
# Sets the machine up, builds the program alone (not the tests) and starts
# it. The compiler's output goes to a log; the terminal shows one progress
# line, and the log's end if the build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_packages.sh

build_dir=${VETTREL_BUILD_DIR:-build}
cmake -S . -B "$build_dir" ${VETTREL_CMAKE_ARGS:-} >/dev/null
log="$build_dir/run-build.log"
status=0
cmake --build "$build_dir" --target vettrel -j"${VETTREL_JOBS:-$(nproc)}" 2>&1 | tee "$log" | {
  # Make prints "[ 42%]", Ninja "[12/80]": show the latest on one line.
  while IFS= read -r line; do
    if [[ $line =~ ^\[\ *([0-9]+%|[0-9]+/[0-9]+)\] ]]; then
      printf '\rbuilding vettrel %s ' "${BASH_REMATCH[1]}"
    fi
  done
} || status=$? # pipefail: the build's own failure
printf '\r\033[K'
if [ "$status" -ne 0 ]; then
  echo "the build failed; the end of $log:" >&2
  tail -n 30 "$log" >&2
  exit "$status"
fi
echo "built $build_dir/vettrel"
exec "$build_dir/vettrel"
