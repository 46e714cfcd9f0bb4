#!/bin/sh
# Installs mdb-reader (npm), one of the independent readers the Access writer's tests check
# written files with, into tests/.mdb-reader (ignored by git). Without it those checks are
# skipped.
set -eu
cd "$(dirname "$0")/.."
mkdir -p tests/.mdb-reader
[ -d tests/.mdb-reader/node_modules/mdb-reader ] && exit 0
npm install --prefix tests/.mdb-reader --no-audit --no-fund mdb-reader@3 >/dev/null
