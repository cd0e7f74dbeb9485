#!/usr/bin/env bash
# scripts/mutants.sh [--sample SEED COUNT] [--shard K/N] [BUILD_DIR] [LIST] [GREP]
# Applies each one-line mutant of LIST (scripts/mutants.txt; only the lines
# matching GREP when given) to the sources in turn, rebuilds BUILD_DIR
# (default build-mutants, configured here when new) and runs the tests whose
# programs the mutant changed: the golden images when a compiler program
# changed, every test whose own program was linked anew, and the program tests
# when a program changed. A mutant is caught when one of them fails.
# --sample draws COUNT mutants at random by SEED from every product source
# (scripts/mutant_sample.py) in place of LIST; --shard K/N takes only every
# N-th mutant from the K-th (1..N), so that N clones can share one list.
# Prints one line a mutant, each survivor's line and the caught share per
# area (the first two folders of the file). Sources are restored after each
# mutant, also when interrupted. Takes long: not part of the test run.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
sample="" shard_k=1 shard_n=1
while [ $# -gt 0 ]; do
    case "$1" in
    --sample) sample="$2 $3" && shift 3 ;;
    --shard) shard_k=${2%/*} shard_n=${2#*/} && shift 2 ;;
    *) break ;;
    esac
done
build=$(realpath -m "${1:-$root/build-mutants}")
filter=${3:-}
jobs=${TARVO_MUTANT_JOBS:-8}
cd "$root"
list=$(mktemp)
backup=$(mktemp)
stamp=$(mktemp)
if [ -n "$sample" ]; then
    # shellcheck disable=SC2086
    python3 scripts/mutant_sample.py $sample "$root" >"$list"
else
    cp "$(realpath "${2:-$root/scripts/mutants.txt}")" "$list"
fi
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DTARVO_BENCH=OFF >/dev/null
current=""
restore() { if [ -n "$current" ]; then cp "$backup" "$current"; current=""; fi; }
trap 'restore; rm -f "$backup" "$list" "$stamp"' EXIT
trap 'exit 130' INT TERM
log=$build/mutants.log
: >"$log"
# build: once more on failure, as a loaded machine's compiler can fail. The
# build runs the programs it makes (libraries, boot files), so a mutant can
# hang it: it has a time limit.
build() {
    local status=0
    timeout -k 10 600 cmake --build "$build" -j"$jobs" --target all tarvo_tests >>"$log" 2>&1 || status=$?
    [ "$status" = 0 ] || [ "$status" = 124 ] || [ "$status" = 137 ] ||
        { status=0 && timeout -k 10 600 cmake --build "$build" -j1 --target all tarvo_tests >>"$log" 2>&1 || status=$?; }
    return "$status"
}
# build_verdict STATUS: what a failed build says of the mutant. A source that
# does not compile is no mutant; a program of the tree that fails or hangs
# while the build runs it has caught it.
build_verdict() {
    if [ "$1" = 124 ] || [ "$1" = 137 ]; then
        echo "caught (build hangs)"
    elif tail -n +"$((mark + 1))" "$log" | grep '^FAILED: ' | tail -n1 | grep -qE '\.o( |$)'; then
        echo "no build"
    else
        echo "caught (build)"
    fi
}
build || { echo "$build does not build without a mutant: see $log" >&2; exit 1; }
# Each test with the program it runs.
tests=$(ctest --test-dir "$build" --show-only=json-v1 | python3 -c '
import json, sys
for t in json.load(sys.stdin)["tests"]:
    cmd = t.get("command") or [""]
    print(t["name"] + "\t" + cmd[0])')
program_tests=$(awk -F'\t' '$1 ~ /_program_tests$|^orvel_|^tarvousb_host_tests$|^write_safety_tests$/ { print $1 }' <<<"$tests")
# changed_tests: the tests the last build changed, one a line.
changed_tests() {
    local programs
    programs=$(find "$build/bin" -maxdepth 1 -type f -newer "$stamp" -printf '%f\n')
    if find "$build" -name 'libtarvo32.so*' -newer "$stamp" | grep -q .; then
        # Every program may open the device library.
        cut -f1 <<<"$tests"
        return
    fi
    while IFS=$'\t' read -r name cmd; do
        [ -n "$cmd" ] && [ "$cmd" -nt "$stamp" ] && echo "$name"
    done <<<"$tests"
    if grep -qxE 'orvel|zentrel' <<<"$programs"; then echo golden_images; fi
    if [ -n "$programs" ]; then echo "$program_tests"; fi
}
declare -A caught total
survivors=()
index=0
while IFS=$'\t' read -r file line from to; do
    case "$file" in '' | '#'*) continue ;; esac
    [ -n "$filter" ] && ! grep -q -- "$filter" <<<"$file	$line" && continue
    index=$((index + 1))
    [ $(((index - 1) % shard_n + 1)) = "$shard_k" ] || continue
    area=$(cut -d/ -f1-2 <<<"$file")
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
    total[$area]=$((${total[$area]:-0} + 1))
    verdict=survived
    touch "$stamp"
    sleep 1
    status=0
    mark=$(wc -l <"$log")
    build || status=$?
    if [ "$status" != 0 ]; then
        verdict=$(build_verdict "$status")
    else
        # The tests first, as they are the shorter for most areas; the
        # images only when the tests miss it.
        run=$(changed_tests | sort -u | grep . || true)
        tests_run=$(grep -vx golden_images <<<"$run" || true)
        if [ -n "$tests_run" ] && ! ctest --test-dir "$build" -R "^($(paste -sd'|' <<<"$tests_run"))\$" -j"$jobs" \
            --timeout 300 --stop-on-failure >>"$log" 2>&1; then
            verdict="caught (tests)"
        elif grep -qx golden_images <<<"$run" &&
            ! TARVO_SNAPSHOT_JOBS=$jobs scripts/byte_identity.sh verify tests/golden_images.sha256 "$build" >>"$log" 2>&1; then
            verdict="caught (images)"
        fi
    fi
    restore
    case "$verdict" in
    caught*) caught[$area]=$((${caught[$area]:-0} + 1)) ;;
    survived) survivors+=("$file	$line	$from	$to") ;;
    *) total[$area]=$((${total[$area]} - 1)) ;;
    esac
    printf '%-16s %s\n' "$verdict" "$what"
done <"$list"
# Back to the sources as they are.
build || true
echo
[ ${#survivors[@]} = 0 ] || { echo "survived:"; printf '  %s\n' "${survivors[@]}"; }
all=0 hit=0
for t in $(printf '%s\n' "${!total[@]}" | sort); do
    printf '%-22s %3d of %3d caught\n' "$t" "${caught[$t]:-0}" "${total[$t]}"
    all=$((all + total[$t])) hit=$((hit + ${caught[$t]:-0}))
done
[ "$all" = 0 ] || echo "all                    $hit of $all caught ($((100 * hit / all)) %)"
