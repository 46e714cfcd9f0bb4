#!/usr/bin/python3
"""Compares a table exported by tabulex (CSV, UTF-8, header, every value quoted) with what
mdb-export gives for the same table, after normalising the forms in which the two differ:
dates (ISO, time left out at midnight), numbers (trailing zeros, Single printed with 8
digits), Booleans (True/False against 1/0), binary data (hex case), GUIDs (mdb-export drops a
hyphen). Columns where mdb-export is known to be wrong are named on the command line and
compared only for their row count.

usage: compare_with_mdb_export.py EXPORT.csv DATABASE TABLE [SKIP_COLUMN ...]
Exit code 0 when equal; the differences are printed otherwise."""
import csv
import io
import re
import subprocess
import sys

DATE = re.compile(r"^\d{4}-\d{2}-\d{2}( \d{2}:\d{2}:\d{2})?$")
GUID = re.compile(r"^\{[0-9A-F-]{35,36}\}$", re.I)


def number(text):
    try:
        return float(text)
    except ValueError:
        return None


def same(ours, theirs):
    if ours == theirs:
        return True
    if DATE.match(ours) and len(ours) == 10:
        ours += " 00:00:00"
    if ours == theirs:
        return True
    if ours in ("True", "False") and theirs in ("1", "0"):
        return (ours == "True") == (theirs == "1")
    if GUID.match(ours):
        strip = lambda t: re.sub(r"[{}-]", "", t).upper()
        return strip(ours) == strip(theirs)
    a, b = number(ours), number(theirs)
    if a is not None and b is not None:
        return a == b or abs(a - b) <= 1e-6 * max(abs(a), abs(b))
    return ours.upper() == theirs.upper() and re.fullmatch(r"[0-9A-Fa-f]*", ours) is not None


def sort_key(text):
    value = number(text)
    return (0, value, "") if value is not None else (1, 0.0, text)


def main():
    export, database, table, skip = sys.argv[1], sys.argv[2], sys.argv[3], set(sys.argv[4:])
    with open(export, encoding="utf-8-sig", newline="") as f:
        ours = list(csv.reader(f))
    out = subprocess.run(["mdb-export", "-T", "%Y-%m-%d %H:%M:%S", "-D", "%Y-%m-%d %H:%M:%S",
                          "-b", "hex", database, table], capture_output=True, check=True).stdout
    theirs = list(csv.reader(io.StringIO(out.decode("utf-8", "replace"), newline="")))
    problems = []
    # Columns are matched by name: mdb-export lists them by column number, which is not the
    # order Access shows once a column was inserted between others.
    if sorted(ours[0]) != sorted(theirs[0]):
        problems.append(f"columns {ours[0]} != {theirs[0]}")
    if len(ours) != len(theirs):
        problems.append(f"{len(ours) - 1} rows, mdb-export gives {len(theirs) - 1}")
    position = {name: i for i, name in enumerate(theirs[0])}
    # A table has no order of its own; both lists are put in the order of their first column.
    first = position.get(ours[0][0], 0)
    ours_rows = sorted(ours[1:], key=lambda row: sort_key(row[0] if row else ""))
    theirs_rows = sorted(theirs[1:], key=lambda row: sort_key(row[first] if row else ""))
    for r, (a, b) in enumerate(zip(ours_rows, theirs_rows), 1):
        for c, name in enumerate(ours[0]):
            t = position.get(name)
            if name in skip or t is None or c >= len(a) or t >= len(b):
                continue
            if not same(a[c], b[t]):
                problems.append(f"row {r} column {name}: {a[c]!r} != mdb-export {b[t]!r}")
    for p in problems[:20]:
        print(f"{table}: {p}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
