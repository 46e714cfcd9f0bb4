#!/bin/sh
# Builds the benchmarks in release mode and prints their ratios against the reference tools
# (mdb-export, libxlsxwriter, mdb-ver). Other builds on the machine inflate wall times: the
# CPU times printed beside them are the steadier figures.
set -eu
cd "$(dirname "$0")/.."
# Only what is measured: the desktop program and the tests would double the build.
scripts/setup.sh build
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTABULEX_TESTS=OFF \
    -DTABULEX_BENCH=ON -DTABULEX_DESKTOP=OFF >/dev/null
# shellcheck disable=SC2046 # one target a word
cmake --build build-release --target tabulex $(cd bench && ls bench_*.cpp | sed 's/\.cpp$//') \
    >/dev/null
log=$(mktemp)
trap 'rm -f "$log"' EXIT
{
    for b in build-release/bench/bench_*; do
        [ -x "$b" ] || continue
        echo "== $(basename "$b")"
        "$b"
    done
    echo "== bench_session.sh"
    bench/bench_session.sh build-release/src/tabulex
    echo "== bench_startup.sh"
    bench/bench_startup.sh build-release/src/tabulex
} | tee "$log"
# Every goal line of the run once more, together: the figures the issue asks for.
echo "== goals (CPU beside wall: other builds load the machine)"
grep -E 'goal|ratio' "$log"
