#!/bin/sh
# Builds everything and runs every test. Tests that read the real Access files made by
# others (TABULEX_FIXTURES, else ../shared/fixtures/access) skip when those are absent; the
# skipped tests are then counted in one line.
# Usage: scripts/test.sh [--sanitize]
set -eu
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
    scripts/sanitized-tree.sh
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp"
    dir=build-fuzz
else
    scripts/build.sh build
    dir=build
fi
scripts/run-tests.sh "$dir"
