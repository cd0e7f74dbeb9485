#!/usr/bin/env bash
# scripts/mutants.sh [BUILD_DIR] [LIST] [GREP]
# Applies each one-line mutant of LIST (scripts/mutants.txt; only the lines
# matching GREP when given) to the sources in turn, rebuilds BUILD_DIR
# (default build-mutants, configured here when new), and counts it caught when
# the golden images differ or a test of the target it is in fails. Prints one
# line a mutant and each survivor's line, then the caught figure per target.
# Sources are restored after each mutant, also when interrupted. Takes long:
# not part of the test run.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-mutants}")
list=$(realpath "${2:-$root/scripts/mutants.txt}")
filter=${3:-}
jobs=${TARVO_MUTANT_JOBS:-8}
cd "$root"
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DTARVO_BENCH=ON >/dev/null
backup=$(mktemp)
current=""
restore() { if [ -n "$current" ]; then cp "$backup" "$current"; current=""; fi; }
trap 'restore; rm -f "$backup"' EXIT
trap 'exit 130' INT TERM
log=$build/mutants.log
: >"$log"
# build TARGETS...: once more on failure, as a loaded machine's compiler can fail.
build() { cmake --build "$build" -j"$jobs" --target "$@" >>"$log" 2>&1 || cmake --build "$build" -j1 --target "$@" >>"$log" 2>&1; }
# Each target's tests built from the sources as they are, so that a mutant
# that does not build is told from a tree that does not.
all_tests=$(ctest --test-dir "$build" -N | awk '/Test +#/ { print $3 }' | grep -E '^(sharc|tiger|transputer|mibo)_')
# shellcheck disable=SC2086
build orvel zentrel $all_tests || { echo "$build does not build without a mutant: see $log" >&2; exit 1; }
declare -A caught total
survivors=()
while IFS=$'\t' read -r file line from to; do
    case "$file" in '' | '#'*) continue ;; esac
    [ -n "$filter" ] && ! grep -q -- "$filter" <<<"$file	$line" && continue
    target=$(cut -d/ -f2 <<<"$file")
    what="$file: $line  [$from -> $to]"
    # The line must be there once and hold FROM.
    n=$(L=$line awk '{ sub(/^[ \t]+/, ""); sub(/[ \t]+$/, "") } $0 == ENVIRON["L"] { c++ } END { print c + 0 }' "$file")
    if [ "$n" != 1 ] || ! grep -qF -- "$from" <<<"$line"; then
        echo "stale    $what"
        continue
    fi
    cp "$file" "$backup"
    current=$file
    L=$line F=$from T=$to awk '{ s = $0; sub(/^[ \t]+/, "", s); sub(/[ \t]+$/, "", s) }
        s == ENVIRON["L"] { i = index($0, ENVIRON["F"]); $0 = substr($0, 1, i - 1) ENVIRON["T"] substr($0, i + length(ENVIRON["F"])) }
        { print }' "$backup" >"$file"
    total[$target]=$((${total[$target]:-0} + 1))
    verdict=survived
    if ! build orvel zentrel; then
        verdict="no build"
    elif ! TARVO_SNAPSHOT_JOBS=$jobs scripts/byte_identity.sh verify tests/golden_images.sha256 "$build" >>"$log" 2>&1; then
        verdict="caught (images)"
    else
        tests=$(ctest --test-dir "$build" -N -R "^${target}_" | awk '/Test +#/ { print $3 }')
        # shellcheck disable=SC2086
        if ! build $tests; then
            verdict="no build"
        elif ! ctest --test-dir "$build" -R "^${target}_" -j"$jobs" --timeout 300 >>"$log" 2>&1; then
            verdict="caught (tests)"
        fi
    fi
    restore
    case "$verdict" in
    caught*) caught[$target]=$((${caught[$target]:-0} + 1)) ;;
    survived) survivors+=("$what") ;;
    *) total[$target]=$((${total[$target]} - 1)) ;;
    esac
    printf '%-16s %s\n' "$verdict" "$what"
done <"$list"
# Back to the sources as they are.
build orvel zentrel || true
echo
[ ${#survivors[@]} = 0 ] || { echo "survived:"; printf '  %s\n' "${survivors[@]}"; }
all=0 hit=0
for t in "${!total[@]}"; do
    printf '%-11s %3d of %3d caught\n' "$t" "${caught[$t]:-0}" "${total[$t]}"
    all=$((all + total[$t])) hit=$((hit + ${caught[$t]:-0}))
done
[ "$all" = 0 ] || echo "all         $hit of $all caught ($((100 * hit / all)) %)"
