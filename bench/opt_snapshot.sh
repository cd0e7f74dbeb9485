#!/usr/bin/env bash
# bench/opt_snapshot.sh ORVEL GEN_PROCESS OUTDIR
# Builds the sample processes, the test fixtures and generated processes with
# /P9 and /P10 at OPT_LEVEL 0, 1 and 2 and keeps the generated assembly
# (.ASM), the preprocessed listing (.POR), the optimised assembly
# (ORVEL.opt), the image and the messages of every build in OUTDIR. Two snapshots, before and after an optimiser change,
# must be identical: diff -r OLD NEW.
set -euo pipefail
orvel=$(realpath "$1")
gen=$(realpath "$2")
out=$(realpath -m "$3")
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/snapshot_setup.sh"

mkdir -p "$work/src"
for f in "$root"/examples/*.bas "$root"/compiler/sharc/tests/data/opt/*.BAS "$root"/compiler/sharc/tests/data/front/*.BAS \
    "$root"/ide/gui/tests/data/*.bas; do
    cp "$f" "$work/src/"
done
cp "$root"/compiler/sharc/tests/data/front/*.inc "$root"/ide/gui/tests/data/*.inc "$work/src/" 2>/dev/null || true
# The include fixtures keep their folder, as their include lines name it.
cp -r "$root"/compiler/core/tests/data/includes/. "$work/src/"
for shape in straight ifchain nested mixed consttower; do
    "$gen" "$shape" 3000 0 40 >"$work/src/gen_$shape.bas"
done

# What a build wrote beside its source: listings, image, messages.
keep_opt() {
    for f in "$1".*; do
        [ -e "$f" ] || continue
        mv "$f" "$out/$f"
    done
    if [ -e ORVEL.opt ]; then mv ORVEL.opt "$out/$1.opt"; fi
}
cd "$work/src"
for src in *.bas *.BAS; do
    [ -e "$src" ] || continue
    base=${src%.*}
    for level in 0 1 2; do
        for proc in P9 P10; do
            name="${base}_O${level}_${proc}"
            snapshot_build "$name" "$work/src" "$src" "$level" keep_opt "$orvel" "$name.bas" /M "/$proc"
        done
    done
done
snapshot_finish
