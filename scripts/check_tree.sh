#!/bin/bash
# What a build writes into the folder it runs in never enters the
# repository: no tracked file has a listing's name, and each is ignored
# wherever it lands. Exits 77 (skipped) outside a git work tree.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "not a git work tree"; exit 77; }
listings=(ORVEL.ende ORVEL.opt Orvel.Binbefor ORVEL.ASM ORVEL.BAS ORVEL.BIN ORVEL.POR ORVEL.TBT)
status=0
for name in "${listings[@]}"; do
    tracked=$(git ls-files -- "$name" "*/$name")
    if [ -n "$tracked" ]; then
        echo "tracked build listing: $tracked"
        status=1
    fi
    for folder in . examples apps/tests/data; do
        if ! git check-ignore -q --no-index -- "$folder/$name"; then
            echo "not ignored: $folder/$name"
            status=1
        fi
    done
done
for name in x.ERR x.WRN examples/blink.T91; do
    git check-ignore -q --no-index -- "$name" || { echo "not ignored: $name"; status=1; }
done
exit $status
