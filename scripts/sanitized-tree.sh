#!/bin/sh
# Configures and builds the one clang tree with AddressSanitizer and UndefinedBehaviorSanitizer
# that the sanitized tests and the fuzzers share, so CI compiles the sources once for both.
# -O1 without NDEBUG: the tests run about twice as fast as at -O0 and keep their asserts.
# Usage: scripts/sanitized-tree.sh [cmake --build arguments...]
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh all
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-g -O1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-g -O1" \
    -DTABULEX_FUZZ=ON -DTABULEX_TESTS=ON >/dev/null
cmake --build build-fuzz "$@"
