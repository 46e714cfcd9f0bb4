#!/bin/sh
# Builds Tabulex and runs the main job: a session that exports every table of an Access
# database into a folder of CSV files, with a log file. By default the database is the
# project's own sample, built from examples/sample.sql into build/examples/sample.accdb.
# Usage: scripts/main-job.sh [SESSION DATABASE]
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh build
session=${1:-examples/sample.ula}
database=${2:-build/examples/sample.accdb}
mkdir -p export
build/src/tabulex session="$session" database="$database" logfile=export/run.log
echo "main job: exit code $?, files in export/:"
ls export
