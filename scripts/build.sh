#!/bin/sh
# Installs what is missing, then configures and builds one tree with everything: the
# program, the desktop program, the tests and the benchmarks.
# Usage: scripts/build.sh [build-dir] [extra cmake arguments...]
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh all
dir=${1:-build}
[ $# -gt 0 ] && shift
cmake -S . -B "$dir" -G Ninja -DTABULEX_TESTS=ON -DTABULEX_BENCH=ON -DTABULEX_DESKTOP=ON "$@" \
    >/dev/null
cmake --build "$dir"
