#!/bin/sh
# Builds the benchmarks in release mode and prints their ratios against the reference tools
# (mdb-export, libxlsxwriter, mdb-ver). Other builds on the machine inflate wall times: the
# CPU times printed beside them are the steadier figures.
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
echo "== bench_startup.sh"
bench/bench_startup.sh build-release/src/tabulex
