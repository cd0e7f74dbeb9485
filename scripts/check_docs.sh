#!/bin/bash
# The README stays a newcomer's page: its two commands are the ones CI runs,
# and every page it links exists.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
status=0
for command in "scripts/build.sh && build/bin/orvel /M examples/blink.bas" \
               "scripts/build.sh --tests && ctest --test-dir build --output-on-failure -j2"; do
    grep -qxF "    $command" README.md || { echo "README lacks its command: $command"; status=1; }
done
grep -qF "build/bin/orvel /M examples/blink.bas" .ci/run || { echo ".ci/run lacks the main command"; status=1; }
for page in $(grep -o '](docs/[^)]*)' README.md | sed 's/^](//; s/)$//'); do
    [ -s "$page" ] || { echo "README links a missing page: $page"; status=1; }
done
for page in docs/*.md; do
    grep -qF "]($page)" README.md || { echo "README does not link $page"; status=1; }
done
lines=$(wc -l < README.md)
[ "$lines" -le 120 ] || { echo "README has $lines lines: the reference belongs in docs/"; status=1; }
exit $status
