#!/usr/bin/env bash
# scripts/run_benches.sh [BUILD_DIR]
# Runs every benchmark program of BUILD_DIR/bin once, each of its benchmarks
# at its first (smallest) and its last (largest) size for one short pass, so
# that a bench that crashes, throws, no longer finds its input or whose
# largest input no longer builds fails here. It measures
# nothing; the figures are printed only to show each one ran. A bench that
# asks for a minimum time of its own skips it when TARVO_BENCH_SMOKE is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build}")/bin
shopt -s nullglob
benches=("$bin"/*_bench)
[ ${#benches[@]} -gt 0 ] || { echo "no benchmark programs in $bin (configure with -DTARVO_BENCH=ON)" >&2; exit 2; }
# One bench: its line of the report into $bench.smoke.result, status 1 if it failed.
smoke() {
    local bench=$1 name list filter start tmp rc
    name=$(basename "$bench")
    # The first listed entry of each family (the text before the first "/")
    # is its smallest size, the last its largest; the names go into one
    # anchored, escaped filter.
    if ! list=$(TARVO_BENCH_SMOKE=1 "$bench" --benchmark_list_tests=true 2>&1); then
        { echo "$name: cannot list its benchmarks:"; echo "$list"; } >"$bench.smoke.err"
        return 1
    fi
    filter=$(printf '%s\n' "$list" | awk -F/ '!seen[$1]++ { print } { last[$1] = $0 } END { for (f in last) print last[f] }' |
        sed 's/[][\\.^$*+?(){}|]/\\&/g' | paste -sd'|')
    start=$(date +%s)
    # A temporary folder of its own, which it must leave empty.
    tmp=$(mktemp -d)
    rc=0
    if TMPDIR=$tmp TARVO_BENCH_SMOKE=1 "$bench" "--benchmark_filter=^($filter)\$" --benchmark_min_time=0.000001 \
        >"$bench.smoke.log" 2>&1; then
        if grep -q "Failed to match any benchmarks" "$bench.smoke.log"; then
            printf '%-32s FAIL (its listed benchmarks did not run)\n' "$name"
            rc=1
        elif grep -q "ERROR OCCURRED" "$bench.smoke.log"; then
            # A benchmark that skips with an error still ends with status 0.
            printf '%-32s FAIL (%s)\n' "$name" "$(grep -m1 "ERROR OCCURRED" "$bench.smoke.log")"
            rc=1
        elif [ -n "$(ls -A "$tmp")" ]; then
            printf '%-32s FAIL (left in its temporary folder: %s)\n' "$name" "$(ls -A "$tmp" | paste -sd' ')"
            rc=1
        else
            printf '%-32s ok   %4d s\n' "$name" $(($(date +%s) - start))
        fi
    else
        rc=$?
        printf '%-32s FAIL (exit %d)\n' "$name" "$rc"
        tail -20 "$bench.smoke.log" >"$bench.smoke.err"
        rc=1
    fi >"$bench.smoke.result"
    rm -rf "$tmp"
    return $rc
}
# As many at a time as there are cores (they are not timed here); the
# report in the order of their names.
jobs=$(nproc)
for bench in "${benches[@]}"; do
    rm -f "$bench.smoke.result" "$bench.smoke.err"
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    smoke "$bench" &
done
wait
failed=()
for bench in "${benches[@]}"; do
    [ ! -f "$bench.smoke.result" ] || cat "$bench.smoke.result"
    [ ! -f "$bench.smoke.err" ] || cat "$bench.smoke.err" >&2
    if [ -f "$bench.smoke.err" ] || grep -q ' FAIL ' "$bench.smoke.result" 2>/dev/null; then
        failed+=("$(basename "$bench")")
    fi
    rm -f "$bench.smoke.result" "$bench.smoke.err"
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "benchmarks that failed: ${failed[*]}" >&2
    exit 1
fi
