#!/bin/sh
# Prints every include that points from a lower source folder to a higher one, and exits 1
# if there is any. The order, lowest first (db and workbook stand side by side):
#   platform < log < model < format < dialect < db, workbook < source < writer < session
#   < run < schedule, update < app < ui
set -eu
cd "$(dirname "$0")/../src"
grep -rHn '^#include "' --include='*.cpp' --include='*.h' . | awk '
BEGIN {
    n = split("platform log model format dialect db:workbook source writer session run schedule:update app ui", order, " ")
    for (i = 1; i <= n; i++) {
        m = split(order[i], same, ":")
        for (j = 1; j <= m; j++) rank[same[j]] = i
    }
    bad = 0
}
{
    split($0, parts, ":")
    file = substr(parts[1], 3)
    split(file, f, "/")
    match($0, /#include "[^"]+"/)
    target = substr($0, RSTART + 10, RLENGTH - 11)
    split(target, t, "/")
    if (!(f[1] in rank) || !(t[1] in rank) || f[1] == t[1]) next
    if (rank[t[1]] >= rank[f[1]]) {
        print "src/" file ":" parts[2] ": " f[1] " includes " target
        bad = 1
    }
}
END { exit bad }'
