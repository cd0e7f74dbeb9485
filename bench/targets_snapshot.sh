#!/usr/bin/env bash
# bench/targets_snapshot.sh ORVEL ZENTREL GEN_PROCESS OUTDIR
# Builds the samples, fixtures and generated processes for the TigerSHARC and
# the transputers at OPT_LEVEL 0, 1 and 2, and the Mibo samples with zentrel,
# keeping everything each build writes beside its source (the SHARC builds are
# opt_snapshot.sh's).
set -euo pipefail
orvel=$(realpath "$1")
zentrel=$(realpath "$2")
gen=$(realpath "$3")
out=$(realpath -m "$4")
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/snapshot_setup.sh"

mkdir -p "$work/src" "$work/mibo"
cp "$root"/examples/*.bas "$root"/apps/tests/data/*.bas "$work/src/"
rm -f "$work/src/mibo_lib.bas"
for shape in straight ifchain nested mixed consttower; do
    "$gen" "$shape" 1500 0 40 >"$work/src/gen_$shape.bas"
done
cp "$root"/examples/mibo/*.bas "$root"/examples/mibo_lib.bas "$work/mibo/"

keep() { # name: move what the build wrote beside its source into OUTDIR
    for f in "$1".* ORVEL.* Orvel.* ORVEL.opt; do
        [ -e "$f" ] || continue
        mv "$f" "$out/${f/#ORVEL/$1.ORVEL}"
    done
}
cd "$work/src"
for src in *.bas; do
    base=${src%.*}
    for level in 0 1 2; do
        for proc in P2 P4 P5 P8 P11; do
            snapshot_build "${base}_O${level}_${proc}" "$work/src" "$src" "$level" keep "$orvel" \
                "${base}_O${level}_${proc}.bas" /M "/$proc"
        done
    done
done
cd "$work/mibo"
for src in *.bas; do
    base=${src%.*}
    for level in 0 1 2; do
        for mode in M L; do
            [ "$mode" = L ] && [ "$base" != mibo_lib ] && continue
            name="${base}_O${level}_mibo$mode"
            snapshot_build "$name" "$work/mibo" "$src" "$level" keep "$zentrel" "$name.bas" "/$mode"
        done
    done
done
snapshot_finish
