#!/usr/bin/env bash
# scripts/fuzz.sh [seconds] [--budget SECONDS [--floor SECONDS]] [--known FILE] [--own] [harness...]
# Builds the libFuzzer harnesses with clang in build-fuzz/ and runs each for
# `seconds` (default 60; every harness when none is named, only those of fuzz/
# with --own), then prints per harness the executions, the coverage and the
# findings. With --budget the run as a whole takes about that wall time
# instead, whatever the number of cores: each harness gets
# budget * harnesses at once / harnesses seconds, at least the floor
# (default 15 s), so that a machine with few cores fuzzes each for less.
#
# A run goes on after a crash, a timeout (10 s per input) or running out of
# memory (2 GB): every input that failed is run once more on its own and put
# into a class ("<harness>: <what> in <function>"). With --known FILE the
# classes listed there (one a line, "#" comments) are reported but do not
# count; the script fails when a class outside the list turns up. New inputs
# of a class are copied to build-fuzz/fuzz-work/new-findings/<harness>/.
#
# Environment: TARVO_FUZZ_BUILD (build folder; one set up with -DTARVO_FUZZ=ON is
# used as it is), TARVO_FUZZ_PARALLEL (harnesses run at once, default the number
# of cores), TARVO_JOBS (build jobs).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# Every reader of outside input: the harnesses of fuzz/, then those that live
# with their modules (their tests run them over their seeds).
own=(preprocessor batch_build sharc_assembler image_load settings project_file options_header library_file
     tiger_build tiger_statement transputer_build mibo_expression mibo_build bootloader_image)
all=("${own[@]}" fenrik_config process_file card_file installer_desktop tarvousb_ioctl)

seconds=60
budget=""
floor=15
target=tarvo_fuzzers
known=""
only=()
while [ $# -gt 0 ]; do
  case "$1" in
    --known) known=$(realpath "$2"); shift 2 ;;
    --known=*) known=$(realpath "${1#--known=}"); shift ;;
    --own) all=("${own[@]}"); target=tarvo_own_fuzzers; shift ;;
    --budget) budget=$2; shift 2 ;;
    --budget=*) budget=${1#--budget=}; shift ;;
    --floor) floor=$2; shift 2 ;;
    --floor=*) floor=${1#--floor=}; shift ;;
    [0-9]*) seconds=$1; shift ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    *) only+=("$1"); shift ;;
  esac
done
[ ${#only[@]} -gt 0 ] || only=("${all[@]}")

corpus_of() {
  case "$1" in
    fenrik_config) echo "$root/fenrik/config/tests/data/fuzz" ;;
    process_file) echo "$root/dos/tests/data/fuzz" ;;
    card_file) echo "$root/platform/ports/tests/data/fuzz" ;;
    installer_desktop) echo "$root/platform/installer/tests/data/fuzz" ;;
    tarvousb_ioctl) echo "$root/driver/tarvousb/tests/data/fuzz" ;;
    *) echo "$root/fuzz/corpus/$1" ;;
  esac
}

dict_of() {
  case "$1" in
    preprocessor|batch_build|transputer_build) echo orvel ;;
    tiger_build|tiger_statement) echo tiger ;;
    mibo_build) echo mibo ;;
    sharc_assembler) echo sharc_asm ;;
    *) echo "$1" ;;
  esac
}

"$root/scripts/deps.sh"
build=${TARVO_FUZZ_BUILD:-build-fuzz}
# A tree already set up for fuzzing (CI's sanitizer tree) is taken as it is.
if ! grep -qx 'TARVO_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S . -B "$build" -G Ninja -DTARVO_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARVO_GUI=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j"${TARVO_JOBS:-$(nproc)}" --target "$target"
build=$(realpath "$build")
work="$build/fuzz-work"
mkdir -p "$work"
# The files the harnesses write for every input, in memory where it can be.
scratch_base=$work
[ ! -d /dev/shm ] || scratch_base=/dev/shm
export TARVO_FUZZ_SCRATCH="$scratch_base/tarvo-fuzz-run-$$"
mkdir -p "$TARVO_FUZZ_SCRATCH"
trap 'rm -rf "$TARVO_FUZZ_SCRATCH"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

fuzz_one() {
  local h=$1 bin="$build/fuzz/fuzz_$1" dir="$work/$1" d
  rm -rf "$dir/artifacts"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local args=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 -print_funcs=0
              -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/")
  d=$(dict_of "$h")
  [ ! -f "$root/fuzz/dict/$d.dict" ] || args+=(-dict="$root/fuzz/dict/$d.dict")
  # The fork's own temporary files stay in the harness's folder.
  (cd "$dir" && TMPDIR="$dir" "$bin" "${args[@]}" "$dir/corpus" "$(corpus_of "$h")" >"$dir/log" 2>&1) || true
}

# The class of one failing input, from a run of it on its own.
classify() {
  local h=$1 input=$2 out kind func
  out=$(timeout 60 "$build/fuzz/fuzz_$h" -timeout=10 -rss_limit_mb=2048 "$input" 2>&1 || true)
  if grep -q "property broken:" <<<"$out"; then
    echo "$h: property $(grep -m1 -o 'property broken: .*' <<<"$out" | sed 's/^property broken: //')"
    return
  fi
  if grep -q "libFuzzer: timeout" <<<"$out"; then echo "$h: timeout"; return; fi
  if grep -qE "out-of-memory|malloc\(.*\) exceeds limit" <<<"$out"; then echo "$h: out-of-memory"; return; fi
  kind=$(grep -m1 -oE 'AddressSanitizer: [a-z-]+|LeakSanitizer|runtime error: [^:,0-9]+|uncaught exception|libFuzzer: deadly signal' <<<"$out" |
         sed -e 's/^runtime error: //' -e 's/ *$//' || true)
  [ -n "$kind" ] || kind="no failure on its own"
  # The first frame in the project's code outside the harness, else the harness's.
  func=$(grep -E '^ *#[0-9]+ 0x[0-9a-f]+ in ' <<<"$out" | grep -F " $root/" | grep -vF " $root/fuzz/" | head -1 || true)
  [ -n "$func" ] || func=$(grep -E '^ *#[0-9]+ 0x[0-9a-f]+ in ' <<<"$out" | grep -F " $root/" | head -1 || true)
  func=$(sed -E -e 's/^ *#[0-9]+ 0x[0-9a-f]+ in //' -e 's/\(anonymous namespace\)/{anon}/g' -e 's/ \/.*$//' \
                -e 's/\[abi:[a-z0-9]+\]//g' -e 's/\(.*$//' <<<"$func")
  echo "$h: $kind in ${func:-?}"
}

is_known() {
  [ -n "$known" ] && grep -qxF -- "$1" "$known"
}

# Harnesses run side by side, one core each.
parallel=${TARVO_FUZZ_PARALLEL:-$(nproc)}
[ "$parallel" -le ${#only[@]} ] || parallel=${#only[@]}
if [ -n "$budget" ]; then
  seconds=$((budget * parallel / ${#only[@]}))
  [ "$seconds" -ge "$floor" ] || seconds=$floor
  echo "fuzzing budget $budget s of wall time on $parallel cores"
fi
echo "fuzzing ${#only[@]} harnesses for $seconds s each, $parallel at a time"
for h in "${only[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$h" &
done
wait

status=0
new_total=0
for h in "${only[@]}"; do
  dir="$work/$h"
  last=$(grep -E '^#[0-9]+: cov:' "$dir/log" | tail -1 || true)
  execs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  corp=$(find "$dir/corpus" -type f | wc -l)
  fails=$(sed -nE 's/.*oom\/timeout\/crash: ([0-9]+\/[0-9]+\/[0-9]+).*/\1/p' <<<"$last")
  printf '%-16s %10s runs  cov %6s  ft %6s  corpus %5s  oom/timeout/crash %s\n' \
    "$h" "${execs:-0}" "${cov:-?}" "${ft:-?}" "$corp" "${fails:-0/0/0}"
  # Smallest inputs first; timeouts are slow to repeat, so only a few of them.
  declare -A seen=()
  mapfile -t inputs < <( { find "$dir/artifacts" -type f \( -name 'crash-*' -o -name 'leak-*' \) -printf '%s %p\n' | sort -n | head -40;
                           find "$dir/artifacts" -type f \( -name 'timeout-*' -o -name 'oom-*' \) -printf '%s %p\n' | sort -n | head -3; } |
                         cut -d' ' -f2-)
  for input in "${inputs[@]}"; do
    [ -n "$input" ] || continue
    class=$(classify "$h" "$input")
    [ -z "${seen[$class]:-}" ] || continue
    seen[$class]=1
    if is_known "$class"; then
      echo "    known: $class"
    else
      mkdir -p "$work/new-findings/$h"
      cp "$input" "$work/new-findings/$h/"
      echo "    NEW:   $class   ($work/new-findings/$h/$(basename "$input"))"
      new_total=$((new_total + 1))
      status=1
    fi
  done
  unset seen
done
echo "new finding classes: $new_total"
exit $status
