#!/usr/bin/env bash
# bench/builds_vs_tcc.sh BUILD_DIR
# Whole `orvel /M` builds of generated processes against tcc on their C
# translation (gen_process --c), the two commands run in turn RUNS times
# (default 9) after one warm-up of each. Prints per target, level, shape and
# size the median CPU seconds (user + system) of each and the median of the
# pairwise ratios ours / tcc, in CPU and in wall time, and the load average
# before and after. Choose with the variables (blank-separated):
#   TARGETS (P2 P5 P8 P9 P10 P11; P2 and P4 build the processes without
#   floats), LEVELS (0 1 2), SHAPES (straight ifchain mixed sums nested),
#   SIZES (10000 50000; 10000 15000 for P9 and P10, whose files hold no
#   more; a size too large for a target's file is reduced for it), DEEP (40:500, TERMS:LINES: deepsums processes of
#   LINES sums of TERMS terms each, the most that fit a SHARC file), RUNS,
#   TCC (tcc).
set -euo pipefail
build=$(realpath "${1:?build folder (configured with -DTARVO_BENCH=ON)}")
orvel=$build/bin/orvel
gen=$build/bin/gen_process
tcc=${TCC:-tcc}
command -v "$tcc" >/dev/null || { echo "no tcc ($tcc)" >&2; exit 2; }
read -ra targets <<<"${TARGETS:-P2 P5 P8 P9 P10 P11}"
read -ra levels <<<"${LEVELS:-0 1 2}"
read -ra shapes <<<"${SHAPES:-straight ifchain mixed sums nested}"
read -ra deep <<<"${DEEP:-40:500}"
runs=${RUNS:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/conf/Brenholt Meßtechnik GmbH"
printf '[ETC]\nExtOutput=0\n' >"$work/conf/Brenholt Meßtechnik GmbH/Tarvo.conf"
export XDG_CONFIG_HOME="$work/conf" XDG_CONFIG_DIRS="$work/none" LC_ALL=C

# pairs RUNS DIR A... -- B...: A and B in turn in DIR, one warm-up each;
# prints A's and B's median CPU seconds and the medians of the pairwise
# CPU and wall ratios A / B. A failing A or B stops that pair with a note
# (and status 1); the bench goes on with the next and ends with status 1.
pairs() {
    python3 - "$@" <<'EOF'
import os, statistics, subprocess, sys, time
runs, cwd = int(sys.argv[1]), sys.argv[2]
rest = sys.argv[3:]
cut = rest.index("--")
a, b = rest[:cut], rest[cut + 1:]
def run(cmd):
    t0 = time.monotonic()
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, use = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    if status != 0:
        print("not built (status %d): %s" % (os.waitstatus_to_exitcode(status), " ".join(cmd)))
        sys.exit(1)
    return use.ru_utime + use.ru_stime, wall
run(a), run(b)
ca, cb, rc, rw = [], [], [], []
for _ in range(runs):
    (x, xw), (y, yw) = run(a), run(b)
    ca.append(x), cb.append(y)
    rc.append(x / max(y, 1e-4)), rw.append(xw / yw)
m = statistics.median
print("%9.4f %9.4f %8.2f %8.2f" % (m(ca), m(cb), m(rc), m(rw)))
EOF
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-5s %2s %-12s %7s %9s %9s %8s %8s\n' target O shape lines ours_cpu tcc_cpu cpu_x wall_x
one() { # target level shape lines [depth]
    local target=$1 level=$2 shape=$3 lines=$4 depth=${5:-}
    local dir="$work/$target-$level-$shape-$lines-$depth" ints=()
    [ "$target" = P2 ] || [ "$target" = P4 ] && ints=(--integers)
    mkdir -p "$dir"
    local name=$shape note=""
    [ -n "$depth" ] && name="$shape$depth"
    # A process too large for the target's file ("error 40") or for its
    # jumps ("error 7") is cut down by quarters until it fits, and the line
    # says from what.
    while :; do
        "$gen" "$shape" "$lines" "$level" $depth "${ints[@]}" >"$dir/p.bas"
        (cd "$dir" && "$orvel" p.bas /M "/$target" >/dev/null 2>&1) && break
        grep -qsE "error (40|7):" "$dir/p.ERR" && [ "$lines" -ge 200 ] || break
        [ -n "$note" ] || note="  (reduced from $lines: larger does not fit a $target file)"
        lines=$((lines * 3 / 4))
    done
    "$gen" "$shape" "$lines" "$level" $depth "${ints[@]}" --c >"$dir/p.c"
    local result
    result=$(pairs "$runs" "$dir" "$orvel" p.bas /M "/$target" -- "$tcc" -o p.x p.c) || unbuilt=1
    printf '%-5s %2s %-12s %7s %s%s\n' "$target" "$level" "$name" "$lines" "$result" "$note"
    rm -rf "$dir"
}
unbuilt=0
for target in "${targets[@]}"; do
    case $target in
    P9 | P10) default_sizes="10000 15000" ;;
    *) default_sizes="10000 50000" ;;
    esac
    read -ra sizes <<<"${SIZES:-$default_sizes}"
    for level in "${levels[@]}"; do
        for lines in "${sizes[@]}"; do
            for shape in "${shapes[@]}"; do
                one "$target" "$level" "$shape" "$lines"
            done
        done
        for d in "${deep[@]}"; do
            one "$target" "$level" deepsums "${d#*:}" "${d%%:*}"
        done
    done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$unbuilt"
