#!/bin/sh
# Fails when a tracked C++ file is not formatted as .clang-format says; prints the places.
set -eu
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror
