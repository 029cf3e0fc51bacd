#!/bin/bash
# Builds the libFuzzer targets in build-fuzz and runs each for a bounded
# time: scripts/fuzz.sh [seconds per target, default 60] [target ...]
# The committed seeds under tests/fuzz/corpus/<target>/ are read, never
# written; what the run learns goes to build-fuzz/corpus/<target>/, crash
# inputs to build-fuzz/crashes/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=${1:-60}
shift || true

bash "$root/scripts/install_packages.sh" clang libclang-rt-14-dev
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DVETTREL_FUZZ=ON -DVETTREL_SANITIZE=ON >/dev/null
if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(cmake --build "$build" --target help | sed -n 's/^\.\.\. \(fuzz_[a-z_]*\)$/\1/p; s/^\(fuzz_[a-z_]*\): .*/\1/p' | grep -v _autogen | sort -u)
fi
cmake --build "$build" -j6 --target "${targets[@]}" >/dev/null

status=0
summary=()
for t in "${targets[@]}"; do
    seeds=$root/tests/fuzz/corpus/$t
    work=$build/corpus/$t
    crashes=$build/crashes/$t
    log=$build/$t.log
    mkdir -p "$work" "$crashes" "$seeds"
    dict=()
    [ -f "$root/tests/fuzz/$t.dict" ] && dict=(-dict="$root/tests/fuzz/$t.dict")
    before=$(find "$crashes" -type f | wc -l)
    # -fork keeps fuzzing after a crash, so one run counts them all.
    "$build/tests/fuzz/$t" -max_total_time="$seconds" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -timeout=10 -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="$crashes/" "${dict[@]}" \
        "$work" "$seeds" >"$log" 2>&1 || true
    runs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
    found=$(( $(find "$crashes" -type f | wc -l) - before ))
    [ "$found" -gt 0 ] && status=1
    summary+=("$(printf '%-24s inputs run: %-10s crashes found: %s' "$t" "${runs:-0}" "$found")")
done
printf '%s\n' "${summary[@]}"
[ "$status" -eq 0 ] || echo "crash inputs are under $build/crashes/; logs in $build/<target>.log"
exit $status
