#!/bin/sh
# Builds everything and runs every test.
# Usage: scripts/test.sh [--sanitize]
set -eu
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
    scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTABULEX_SANITIZE=ON
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ctest --test-dir build-asan --output-on-failure -j2 --timeout 600
else
    scripts/build.sh build
    ctest --test-dir build --output-on-failure -j2 --timeout 600
fi
