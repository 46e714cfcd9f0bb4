#!/bin/sh
# Runs the tests of a built tree as a clone of the project alone would: without the real
# Access files made by others. Listing the tests must not look for them (the list is the same
# with and without them, and no file of theirs is opened while listing), and every test passes
# or skips.
# Usage: scripts/check-bare-clone.sh [BUILD-DIR]
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fixtures=$(cd .. && pwd)/shared/fixtures
for binary in "$dir/tests/tabulex_tests"; do
    # Names only: the printed parameters hold addresses, which differ from run to run.
    "$binary" --gtest_list_tests | sed 's/ *#.*//' >"$work/with"
    TABULEX_FIXTURES="$work/absent" "$binary" --gtest_list_tests | sed 's/ *#.*//' >"$work/without"
    if ! cmp -s "$work/with" "$work/without"; then
        echo "check-bare-clone: $binary lists other tests without the fixtures" >&2
        exit 1
    fi
    strace -f -e trace=%file -o "$work/trace" "$binary" --gtest_list_tests >/dev/null
    if grep -F -e "$fixtures" -e "/fixtures/access" "$work/trace" >&2; then
        echo "check-bare-clone: listing $binary opens the fixtures (above)" >&2
        exit 1
    fi
done
TABULEX_FIXTURES="$work/absent" scripts/run-tests.sh "$dir"
