#!/bin/sh
# Runs the tests of a built tree. The long list of tests skipped for want of the real Access
# files becomes one line; ctest's own summary stays as it is.
# Usage: scripts/run-tests.sh BUILD-DIR [ctest arguments...]
set -eu
cd "$(dirname "$0")/.."
dir=$1
shift
fixtures=${TABULEX_FIXTURES:-../shared/fixtures/access}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
ctest --test-dir "$dir" --output-on-failure -j2 --timeout 600 "$@" >"$out" 2>&1 || status=$?
if [ -d "$fixtures" ]; then
    cat "$out"
else
    grep -v -e '\*\*\*Skipped' -e '(Skipped)' -e '^The following tests did not run:' "$out" || true
    skipped=$(grep -c 'needs the real Access files' \
        "$dir/Testing/Temporary/LastTest.log" 2>/dev/null || true)
    echo "skipped: ${skipped:-0} tests that read the real Access files, which are not in" \
        "$fixtures (set TABULEX_FIXTURES to a copy of shared/fixtures/access to run them)"
fi
exit "$status"
