#!/bin/sh
# Exports every table of every shared Access fixture in every output format with one tabulex
# binary into a folder, so that the folders two binaries wrote can be compared byte for byte
# (diff -r). A change to the record loop must leave every byte of them as it was.
# Usage: scripts/compare-outputs.sh TABULEX_BINARY OUT_FOLDER [OTHER_OUT_FOLDER]
#   With OTHER_OUT_FOLDER, compares the new folder with it and fails on any difference.
set -eu
tabulex=$(realpath "$1")
out=$2
other=${3:-}
fixtures="$(cd "$(dirname "$0")/../../shared/fixtures/access" 2>/dev/null && pwd)" || {
    echo "no shared fixtures next to the project" >&2
    exit 2
}
formats="csv tsv txt xls xlsx xml json jsonl html sql"

rm -rf "$out"
mkdir -p "$out"
status=0
find "$fixtures" -type f \( -name '*.mdb' -o -name '*.accdb' \) | sort | while read -r db; do
    name=$(echo "${db#"$fixtures"/}" | tr '/' '_')
    case "$db" in
    */encrypted/* | *with-password*) logon="password=password" ;;
    *) logon="" ;;
    esac
    for format in $formats; do
        case $format in
        csv | tsv | txt) options="header=yes" ;;
        sql) options="dialect=MySQL" ;;
        *) options="" ;;
        esac
        dest="$out/$name/$format"
        mkdir -p "$dest"
        # shellcheck disable=SC2086 # each is one word or none
        "$tabulex" database="$db" $logon tables=all destfolder="$dest" format="$format" \
            $options >"$dest.log" 2>&1 || echo "exit $?" >>"$dest.log"
    done
done
# The log names the output folder and timings; only the exit status matters to the comparison.
find "$out" -name '*.log' -exec sh -c 'grep "^exit" "$1" >"$1.status" || true; rm "$1"' _ {} \;
# A workbook's zip entries carry the time they were written: its members are compared instead.
find "$out" -name '*.xlsx' -exec sh -c 'unzip -q -o "$1" -d "$1.members" && rm "$1"' _ {} \;
echo "wrote $(find "$out" -type f | wc -l) files to $out"
if [ -n "$other" ]; then
    diff -r "$other" "$out" >/dev/null || {
        diff -rq "$other" "$out" | head -20
        status=1
    }
    [ $status -eq 0 ] && echo "identical to $other"
fi
exit $status
