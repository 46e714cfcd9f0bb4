#!/bin/sh
# Renders every page of the desktop interface into PNG files, offscreen (no display needed).
# Usage: scripts/screenshots.sh [OUTPUT_FOLDER] [DATABASE] [TABLE]
# The default folder is outside the repository: ${TMPDIR:-/tmp}/tabulex-screenshots.
set -eu
cd "$(dirname "$0")/.."
out=${1:-${TMPDIR:-/tmp}/tabulex-screenshots}
# By default the project's own sample database, which the build makes.
database=${2:-build/examples/sample.accdb}
table=${3:-Customers}
[ -d build ] || scripts/build.sh build >/dev/null
cmake --build build --target tabulex-ui-shots sample_database >/dev/null
# A settings folder of its own, so that the pages show their defaults and no user's choices.
home=$(mktemp -d)
mkdir -p "$home/Documents"
trap 'rm -rf "$home"' EXIT
env QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
    XDG_DOCUMENTS_DIR="$home/Documents" XDG_RUNTIME_DIR="$home" \
    build/src/ui/tabulex-ui-shots "$out" "$database" "$table"
