#!/bin/sh
# Builds the benchmarks in release mode and prints their ratios against the reference tools.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh build-release -DCMAKE_BUILD_TYPE=Release -DTABULEX_TESTS=OFF >/dev/null
for b in build-release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$b"
done
echo "== bench_session.sh"
bench/bench_session.sh build-release/src/tabulex
