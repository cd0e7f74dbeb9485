# Sourced by opt_snapshot.sh and targets_snapshot.sh once $out is set: a
# scratch folder ($work, removed on exit), OUTDIR, and a configuration of the
# snapshot's own (ExtOutput=1) so that no user or machine setting changes a build.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" "$work/conf/Brenholt Meßtechnik GmbH"
printf '[ETC]\nExtOutput=1\n' >"$work/conf/Brenholt Meßtechnik GmbH/Tarvo.conf"
export XDG_CONFIG_HOME="$work/conf" XDG_CONFIG_DIRS="$work/none"

# snapshot_build NAME PROGRAM ARGUMENTS...: the build's output and exit code
# into OUTDIR/NAME.log; a failing build is kept, not fatal.
snapshot_build() {
    local name=$1
    shift
    set +e
    "$@" >"$out/$name.log" 2>&1
    echo "exit $?" >>"$out/$name.log"
    set -e
}
