#!/bin/sh
# Builds Tabulex and runs the main job: a session that exports every table of an Access
# database into a folder of CSV files, with a log file. By default the database is the
# project's own sample, built from examples/sample.sql into build/examples/sample.accdb.
# Only what the job runs is installed and built: the command-line program and the sample.
# Usage: scripts/main-job.sh [SESSION DATABASE]
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake -S . -B build -G Ninja -DTABULEX_TESTS=OFF -DTABULEX_BENCH=OFF -DTABULEX_DESKTOP=OFF \
    >/dev/null
cmake --build build --target tabulex sample_database
session=${1:-examples/sample.ula}
database=${2:-build/examples/sample.accdb}
mkdir -p export
status=0
build/src/tabulex session="$session" database="$database" logfile=export/run.log || status=$?
echo "main job: exit code $status, files in export/:"
ls export
exit "$status"
