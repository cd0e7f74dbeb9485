#!/usr/bin/env bash
# scripts/byte_identity.sh save|check REFDIR [BUILD_DIR]
# scripts/byte_identity.sh digests [BUILD_DIR] > tests/golden_images.sha256
# scripts/byte_identity.sh verify DIGESTS [BUILD_DIR]
# Every sample process and test fixture built for every target at OPT_LEVEL
# 0, 1 and 2 (assembly, listings, images, messages; bench/opt_snapshot.sh and
# bench/targets_snapshot.sh) from the build in BUILD_DIR:
# - save (on the commit a change starts from) keeps them in REFDIR, and check
#   (after the change) builds them again and shows the first differences;
# - digests prints the SHA-256 of each, and verify (the golden_images test)
#   fails naming every file whose digest is not the one in DIGESTS. A change
#   meant to change images writes the new list with digests in its commit.
set -euo pipefail
export LC_ALL=C
mode=${1:?save, check, digests or verify}
case "$mode" in
save | check | verify) arg=$(realpath -m "${2:?reference folder or digest list}") && shift 2 ;;
digests) shift ;;
*)
    echo "usage: $0 save|check REFDIR [BUILD_DIR] | digests [BUILD_DIR] | verify DIGESTS [BUILD_DIR]" >&2
    exit 2
    ;;
esac
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
gen=$tmp/gen_process
# The process generator is a benchmark tool: built here when the build has none.
if [ -x "$build/bin/gen_process" ]; then cp "$build/bin/gen_process" "$gen"; else
    c++ -std=c++20 -O2 -o "$gen" "$root/bench/gen_process.cpp"; fi
snapshot() {
    "$root/bench/opt_snapshot.sh" "$build/bin/orvel" "$gen" "$1" >/dev/null
    "$root/bench/targets_snapshot.sh" "$build/bin/orvel" "$build/bin/zentrel" "$gen" "$1" >/dev/null
}
digests() { # folder: "sha256  name" of every file, sorted by name
    (cd "$1" && find . -type f -printf '%P\0' | sort -z | xargs -0 sha256sum --)
}
case "$mode" in
save)
    rm -rf "$arg"
    snapshot "$arg"
    git -C "$root" rev-parse HEAD >"$arg.commit"
    ;;
check)
    [ -d "$arg" ] || { echo "no reference in $arg: run 'save' on the starting commit first" >&2; exit 2; }
    snapshot "$tmp/out"
    if diff -r "$arg" "$tmp/out" >"$tmp/diff"; then
        echo "byte-identical to $(cat "$arg.commit" 2>/dev/null || echo the reference)"
    else
        head -50 "$tmp/diff"
        echo "differs from the reference in $(grep -c '^\(Only\|diff\|Binary\)' "$tmp/diff") files" >&2
        exit 1
    fi
    ;;
digests)
    snapshot "$tmp/out"
    digests "$tmp/out"
    ;;
verify)
    [ -f "$arg" ] || { echo "no digest list $arg" >&2; exit 2; }
    snapshot "$tmp/out"
    digests "$tmp/out" >"$tmp/now"
    # Both lists are sorted by name: join pairs them up.
    join -1 2 -2 2 -a 1 -a 2 -e - -o 0,1.1,2.1 <(sort -k2 "$arg") <(sort -k2 "$tmp/now") |
        awk '$2 != $3 { print ($2 == "-" ? "new     " : $3 == "-" ? "missing " : "changed ") $1 }' >"$tmp/diff"
    if [ -s "$tmp/diff" ]; then
        cat "$tmp/diff"
        # The files built now, for a look at what changed.
        kept=$build/golden_images.now
        rm -rf "$kept"
        mv "$tmp/out" "$kept"
        echo "$(wc -l <"$tmp/diff") of $(wc -l <"$tmp/now") files differ from $arg (the build's are in $kept)." >&2
        echo "A change meant to change them writes the list anew: $0 digests $build > $arg" >&2
        exit 1
    fi
    echo "all $(wc -l <"$tmp/now") files match $arg"
    ;;
esac
