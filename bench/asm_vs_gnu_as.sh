#!/usr/bin/env bash
# bench/asm_vs_gnu_as.sh BUILD_DIR [LINES ...]
# The in-process assemblers against GNU as on the same number of lines, each
# as a whole process: every bench writes its program of LINES lines
# (--write), GNU as gets an x86-64 file of as many lines with as many labels
# and jumps (blocks of the bench's length: a label, a mix of ALU, memory and
# shift instructions, a conditional jump back), and the two
# run in turn, RUNS times (default 7) after one warm-up. Prints the median
# wall times, lines per second and the ratio (ours / GNU as in lines per
# second; above 1 is faster), the median of the pairwise ratios.
# Needs a build with -DTARVO_BENCH=ON. LINES defaults to 10000 100000 1000000.
set -euo pipefail
build=$(realpath "${1:?build folder (configured with -DTARVO_BENCH=ON)}")
shift
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10000 100000 1000000)
runs=${RUNS:-7}
gas=${GNU_AS:-as}
command -v "$gas" >/dev/null || { echo "no GNU as ($gas)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# GNU as: N lines in blocks of BLOCK lines, a label, BLOCK - 2 instructions
# and a conditional jump back.
gas_program() {
    awk -v n="$1" -v block="$2" 'BEGIN {
        split("addl %eax, %ebx|movl 8(%rsp), %ecx|subl $12, %edx|imull %esi, %edi|movq %rax, 16(%rbp)|" \
              "cmpl $3, %eax|leaq 4(%rdi,%rsi,4), %rax|shll $2, %ecx|xorl %r8d, %r9d|andl $255, %eax|" \
              "movl %ecx, -4(%rbp)", f, "|")
        for (i = 0; i < n; i++) {
            k = i % block
            b = int(i / block)
            if (k == 0) print "L" b ":"
            else if (k == block - 1) print "\tjne L" b
            else print "\t" f[(k + b) % 11 + 1]
        }
    }'
}

now() { date +%s%N; }
# Wall nanoseconds of one run; the command's output is thrown away.
run_ns() {
    local t0 t1
    t0=$(now)
    "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
    t1=$(now)
    echo $((t1 - t0))
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-8s %9s %10s %10s %12s %12s %7s\n' target lines ours_s gnu_as_s ours_lines/s as_lines/s ratio
# name:bench:block, the block length being the bench program's lines per label.
for n in "${counts[@]}"; do
    for target in sharc:assemble_bench:13 tiger:tiger_asm_bench:5 mibo:mibo_asm_bench:7; do
        name=${target%%:*}
        rest=${target#*:}
        bench="$build/bin/${rest%%:*}"
        gas_program "$n" "${rest#*:}" >"$work/g.s"
        [ -x "$bench" ] || { echo "$name: no $bench" >&2; continue; }
        "$bench" --write "$n" "$work/$name.asm"
        run_ns "$bench" --assemble "$work/$name.asm" "$work/$name.out" >/dev/null
        run_ns "$gas" -o "$work/g.o" "$work/g.s" >/dev/null
        : >"$work/a" && : >"$work/b" && : >"$work/r"
        for ((r = 0; r < runs; r++)); do
            a=$(run_ns "$bench" --assemble "$work/$name.asm" "$work/$name.out")
            b=$(run_ns "$gas" -o "$work/g.o" "$work/g.s")
            echo "$a" >>"$work/a"
            echo "$b" >>"$work/b"
            awk -v a="$a" -v b="$b" 'BEGIN { print b / a }' >>"$work/r"
        done
        ta=$(median <"$work/a")
        tb=$(median <"$work/b")
        ratio=$(median <"$work/r")
        awk -v name="$name" -v n="$n" -v ta="$ta" -v tb="$tb" -v r="$ratio" 'BEGIN {
            printf "%-8s %9d %10.4f %10.4f %12.0f %12.0f %7.2f\n", name, n, ta / 1e9, tb / 1e9, n / (ta / 1e9), n / (tb / 1e9), r
        }'
    done
done
