#!/bin/sh
# Start-up: "tabulex --version" against "mdb-ver" on a database, each run ROUNDS times in
# the same run; prints wall and CPU time per start and their ratio (goal: at most 1.00).
# Usage: bench/bench_startup.sh TABULEX_BINARY [ROUNDS]
set -eu
tabulex=$1
rounds=${2:-200}
fixtures="$(cd "$(dirname "$0")/../../shared/fixtures/access" && pwd)"
database="$fixtures/V2003/test.mdb"

# Runs the command ROUNDS times; prints "wall_ms cpu_ms" per run.
measure() {
    python3 - "$rounds" "$@" <<'PY'
import os, resource, subprocess, sys, time
rounds = int(sys.argv[1])
command = sys.argv[2:]
before = resource.getrusage(resource.RUSAGE_CHILDREN)
start = time.monotonic()
for _ in range(rounds):
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
wall = time.monotonic() - start
after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
print(f"{wall / rounds * 1000:.2f} {cpu / rounds * 1000:.2f}")
PY
}

# shellcheck disable=SC2046 # the two figures are meant to split into $1 and $2
set -- $(measure "$tabulex" --version)
ours_wall=$1 ours_cpu=$2
# shellcheck disable=SC2046
set -- $(measure mdb-ver "$database")
theirs_wall=$1 theirs_cpu=$2
printf '  tabulex --version %6.2f ms wall %6.2f ms CPU\n' "$ours_wall" "$ours_cpu"
printf '  mdb-ver           %6.2f ms wall %6.2f ms CPU\n' "$theirs_wall" "$theirs_cpu"
printf 'start-up: ratio tabulex/mdb-ver %.2f wall, %.2f CPU (goal <= 1.00)\n' \
    "$(echo "$ours_wall / $theirs_wall" | bc -l)" "$(echo "$ours_cpu / $theirs_cpu" | bc -l)"
