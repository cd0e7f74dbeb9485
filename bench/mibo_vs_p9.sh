#!/usr/bin/env bash
# bench/mibo_vs_p9.sh BUILD_DIR [RUNS]
# The Mibo build (zentrel /M) against an `orvel /M /P9` build of the same
# generated float-free process, whole commands run in turn (Mibo O1, Mibo O2,
# /P9 O2, again and again), CPU seconds (user + system) per run. Prints per
# shape the medians and the median of the pairwise ratios O2/O1 and
# O2 / (/P9 O2).
set -euo pipefail
build=$(realpath "${1:?build directory}")
runs=${2:-15}
zentrel=$build/bin/zentrel
orvel=$build/bin/orvel
gen=$build/bin/gen_process
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/conf/Brenholt Meßtechnik GmbH"
printf '[ETC]\nExtOutput=0\n' >"$work/conf/Brenholt Meßtechnik GmbH/Tarvo.conf"
export XDG_CONFIG_HOME="$work/conf" XDG_CONFIG_DIRS="$work/none"

# shape lines: 800 lines of each, the deep one as 20 lines nested 16 deep
shapes=("sums 800" "straight 800" "deepsums 20" "mixed 800" "ifchain 800" "nested 800")

cpu() { # command...: its user + system seconds (the child's own accounting)
    python3 -c '
import os, subprocess, sys
pid = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).pid
_, status, usage = os.wait4(pid, 0)
print("%.4f" % (usage.ru_utime + usage.ru_stime))' "$@"
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-10s %8s %8s %8s %8s %10s\n' shape O1 O2 P9_O2 O2/O1 O2/P9_O2
for entry in "${shapes[@]}"; do
    read -r shape lines <<<"$entry"
    mkdir -p "$work/$shape/mibo" "$work/$shape/p9"
    for level in 1 2; do
        "$gen" "$shape" "$lines" "$level" --integers >"$work/$shape/mibo/p$level.bas"
    done
    cp "$work/$shape/mibo/p2.bas" "$work/$shape/p9/p2.bas"
    : >"$work/o1" && : >"$work/o2" && : >"$work/p9" && : >"$work/r1" && : >"$work/r9"
    # One run of each first, not counted: caches and the sources' saved headers.
    (cd "$work/$shape/mibo" && "$zentrel" /M p1.bas >/dev/null && "$zentrel" /M p2.bas >/dev/null)
    (cd "$work/$shape/p9" && "$orvel" p2.bas /M /P9 >/dev/null)
    for ((i = 0; i < runs; ++i)); do
        a=$(cd "$work/$shape/mibo" && cpu "$zentrel" /M p1.bas)
        b=$(cd "$work/$shape/mibo" && cpu "$zentrel" /M p2.bas)
        c=$(cd "$work/$shape/p9" && cpu "$orvel" p2.bas /M /P9)
        echo "$a" >>"$work/o1"
        echo "$b" >>"$work/o2"
        echo "$c" >>"$work/p9"
        awk -v a="$a" -v b="$b" 'BEGIN { if (a > 0) printf "%.4f\n", b / a }' >>"$work/r1"
        awk -v b="$b" -v c="$c" 'BEGIN { if (c > 0) printf "%.4f\n", b / c }' >>"$work/r9"
    done
    printf '%-10s %8s %8s %8s %8s %10s\n' "$shape" "$(median <"$work/o1")" "$(median <"$work/o2")" \
        "$(median <"$work/p9")" "$(median <"$work/r1")" "$(median <"$work/r9")"
done
