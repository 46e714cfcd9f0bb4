#!/bin/sh
# Prints every place outside a format's own folders that names an output format in a string
# literal, and exits 1 if there is any: such a place is a list of formats that drifts when one
# is added. A format's folders are src/writer/<format>/ and src/ui/dest/<format>/; the names
# are the destination types the descriptors list. Comments may name formats.
set -eu
cd "$(dirname "$0")/../src"
names=$(sed -n 's/^ *\.DestTypes = {\(.*\)},$/\1/p' writer/*/*Format.cpp | tr -d ' ,' |
    sed 's/""/|/g; s/"//g' | paste -sd'|')
[ -n "$names" ] || {
    echo "check-format-names: no format names found in src/writer/*/*Format.cpp" >&2
    exit 2
}
grep -rnE --include='*.cpp' --include='*.h' "\"($names)\"" . | awk -v names="$names" '
# Literals that only share a name with a format, each with its reason.
/^\.\/(writer|ui\/dest)\/[a-z]+\// { next }                      # the format'"'"'s own folders
/(Read|Write)String\([a-zA-Z]+, "Sql"/ { next }                   # the key of a query'"'"'s text
/^\.\/dialect\/Dialects\.cpp:[0-9]+: *TABULEX_DIALECT\(/ { next } # the SQL Server dialect code
# Session files of old versions name delimited text "CSV"; the model lies below the registry.
/^\.\/model\/ConvertTypeOptions\.cpp:[0-9]+:.*"CSV"\) \? "Txt"/ { next }
# The screenshot programs choose a sample page of some formats.
/^\.\/ui\/(app\/ShotsMain|wizard\/WizardShots)\.cpp:/ { next }
{
    code = $0
    sub(/^[^:]+:[0-9]+:/, "", code)
    sub(/(^|[ \t])\/\/.*$/, "", code)
    if (code ~ "\"(" names ")\"") { sub(/^\.\//, "src/"); print; bad = 1 }
}
END { exit bad }'
