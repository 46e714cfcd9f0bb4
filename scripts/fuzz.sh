#!/bin/sh
# Builds the libFuzzer targets with clang and runs each for the given number of seconds.
# Usage: scripts/fuzz.sh [seconds]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
# The Access fixtures, for the targets that read them (a worktree may sit elsewhere).
TABULEX_FIXTURES=${TABULEX_FIXTURES:-$(pwd)/../shared/fixtures/access}
export TABULEX_FIXTURES
# The tree the sanitized tests use; after them this builds nothing more.
scripts/sanitized-tree.sh
for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    if [ "$name" = fuzz_mdb_pages ] && [ ! -d "$TABULEX_FIXTURES" ]; then
        # It damages pages of the real Access files; a clone without them skips it.
        echo "fuzz: $name skipped: no real Access files in $TABULEX_FIXTURES"
        continue
    fi
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    seeds="fuzz/seeds/$name"
    [ -d "$seeds" ] || seeds=""
    if [ "$name" = fuzz_mdb ]; then
        # The Access fixtures are the seeds; they stay where they are and are linked here.
        seeds="build-fuzz/seeds/$name"
        mkdir -p "$seeds"
        fixtures="$TABULEX_FIXTURES"
        for f in V1997/test.mdb V2000/numeric.mdb V2003/numeric.mdb V2007/numeric.accdb \
            V2010/complex.accdb V2016/bigint.accdb V2016/attachments.accdb V2019/extdate.accdb \
            password/V2000_with-password.mdb; do
            [ -f "$fixtures/$f" ] && ln -sf "$fixtures/$f" "$seeds/$(echo "$f" | tr / _)"
        done
    fi
    if [ "$name" = fuzz_mdb_crypt ]; then
        # The header pages of the encrypted fixtures, cut from them here (never kept in the
        # project).
        seeds="build-fuzz/seeds/$name"
        mkdir -p "$seeds"
        for f in encrypted/office-agile-4.2.accdb encrypted/office-agile-4.4.accdb \
            password/V2010_with-password.accdb; do
            [ -f "$TABULEX_FIXTURES/$f" ] &&
                head -c 4096 "$TABULEX_FIXTURES/$f" >"$seeds/$(echo "$f" | tr / _)"
        done
    fi
    echo "fuzz: $name for ${seconds}s"
    log="build-fuzz/$name.log"
    status=0
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        "$corpus" $seeds >"$log" 2>&1 || status=$?
    tail -n 15 "$log"
    # A crash, a hang past the timeout or a leak ends the run with the fuzzer's failure.
    [ "$status" -eq 0 ] || { echo "fuzz: $name failed ($status); see $log" >&2; exit 1; }
done
