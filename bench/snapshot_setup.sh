# Sourced by opt_snapshot.sh and targets_snapshot.sh once $out is set: a
# scratch folder ($work, removed on exit), OUTDIR, and a configuration of the
# snapshot's own (ExtOutput=1) so that no user or machine setting changes a build.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/conf/Brenholt Meßtechnik GmbH"
printf '[ETC]\nExtOutput=1\n' >"$work/conf/Brenholt Meßtechnik GmbH/Tarvo.conf"
export XDG_CONFIG_HOME="$work/conf" XDG_CONFIG_DIRS="$work/none"
# The messages' language and the console's codeset follow the locale.
export LC_ALL=C
unset LANGUAGE
# Builds run side by side (TARVO_SNAPSHOT_JOBS, else one per core), each in a
# folder of its own, so that the files every build writes under one name
# (ORVEL.opt, ORVEL.ende) stay its own.
snapshot_jobs=${TARVO_SNAPSHOT_JOBS:-$(nproc)}
snapshot_failed=0
# A build takes well under a second: one that runs TARVO_SNAPSHOT_TIMEOUT
# seconds hangs, and ends the snapshot (see snapshot_hung).
snapshot_timeout=${TARVO_SNAPSHOT_TIMEOUT:-20}

# snapshot_build NAME SRCDIR SOURCE LEVEL KEEP PROGRAM ARGUMENTS...: builds
# SRCDIR/SOURCE with its header's OPT_LEVEL set to LEVEL as NAME.bas in a copy
# of SRCDIR (a source without the line builds at its default), keeps the
# output and exit code in OUTDIR/NAME.log, and calls KEEP NAME there to move
# what the build wrote into OUTDIR. A failing build is kept, not fatal; one
# that hangs is stopped and no further build starts.
snapshot_build() {
    while [ "$(jobs -rp | wc -l)" -ge "$snapshot_jobs" ]; do
        wait -n || snapshot_failed=1
    done
    snapshot_hung
    snapshot_one "$@" &
}
# snapshot_hung: after a build that hung, waits for those running (each ends
# within the timeout) and fails naming it, rather than letting every other
# build of that kind hang as long.
snapshot_hung() {
    [ -e "$work/hung" ] || return 0
    while [ -n "$(jobs -rp)" ]; do
        wait -n || true
    done
    echo "stopped: $(head -1 "$work/hung") did not end within $snapshot_timeout s" >&2
    exit 1
}
snapshot_one() {
    local name=$1 from=$2 src=$3 level=$4 keep=$5
    shift 5
    local dir="$work/run/$name"
    mkdir -p "$dir"
    # The other sources and the include files as links: a build writes only
    # beside its own source.
    cp -al "$from/." "$dir/"
    sed "s/OPT_LEVEL = [0-9]*/OPT_LEVEL = $level/" "$from/$src" >"$dir/$name.bas"
    cd "$dir"
    set +e
    timeout -k 5 "$snapshot_timeout" "$@" >"$out/$name.log" 2>&1
    local status=$?
    echo "exit $status" >>"$out/$name.log"
    # 124: stopped at the timeout, 137: killed 5 s later.
    case $status in 124 | 137) echo "$name" >>"$work/hung" ;; esac
    set -e
    rm -f "$name.bas"
    "$keep" "$name"
    cd "$work"
    rm -rf "$dir"
}
# snapshot_finish: waits for the builds still running.
snapshot_finish() {
    while [ -n "$(jobs -rp)" ]; do
        wait -n || snapshot_failed=1
    done
    snapshot_hung
    [ "$snapshot_failed" = 0 ] || { echo "a snapshot build could not be run" >&2; exit 1; }
    echo "snapshot in $out: $(ls "$out" | wc -l) files"
}
