#!/bin/sh
# Builds Tabulex and runs the main job.
set -eu
cd "$(dirname "$0")/.."
scripts/build.sh build
build/tabulex
