#!/bin/sh
# A ".ula" session over every table of the largest fixtures, timed against mdb-export run
# over the same tables, process start included. Prints the ratio (goal: at most 0.5).
# Usage: bench/bench_session.sh TABULEX_BINARY [ROUNDS]
set -eu
tabulex=$1
rounds=${2:-20}
fixtures="$(cd "$(dirname "$0")/../../shared/fixtures/access" && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s%N; }

total_ours=0
total_theirs=0
for db in V2003/test.mdb V2000/test.mdb V2010/test.accdb V2019/extdate.accdb V2010/complex.accdb; do
    path="$fixtures/$db"
    tables=$(mdb-tables -1 "$path" | grep -v '^MSys' | grep -v '^~' | paste -sd, -)
    printf '[Unload]\r\nConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\nDestType=CsvSet\r\nSelectedItems=%s\r\nDestFolder=%s/out\r\nEncoding=UTF-8\r\nDestDelimiter=,\r\nDestHeader=-1\r\n' \
        "$tables" "$work" >"$work/all.ula"
    start=$(now)
    i=0
    while [ $i -lt "$rounds" ]; do
        "$tabulex" session="$work/all.ula" database="$path" >/dev/null
        i=$((i + 1))
    done
    ours=$(( $(now) - start ))
    start=$(now)
    i=0
    while [ $i -lt "$rounds" ]; do
        echo "$tables" | tr ',' '\n' | while read -r table; do
            mdb-export "$path" "$table" >"$work/ref.csv" 2>/dev/null
        done
        i=$((i + 1))
    done
    theirs=$(( $(now) - start ))
    total_ours=$((total_ours + ours))
    total_theirs=$((total_theirs + theirs))
    printf '  %-22s tabulex %6.1f ms  mdb-export %6.1f ms  ratio %.2f\n' "$db" \
        "$(echo "$ours / $rounds / 1000000" | bc -l)" "$(echo "$theirs / $rounds / 1000000" | bc -l)" \
        "$(echo "$ours / $theirs" | bc -l)"
done
printf 'session: ratio tabulex/mdb-export %.2f (goal <= 0.50), process start included\n' \
    "$(echo "$total_ours / $total_theirs" | bc -l)"
