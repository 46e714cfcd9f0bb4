#!/bin/sh
# Fails when a tracked C++ file is not formatted as .clang-format says, a form is not in
# Designer's layout, or a format is named outside its folders; prints the places.
set -eu
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs clang-format-14 --dry-run -Werror
git ls-files '*.ui' | xargs python3 scripts/format-forms.py --check
# Formats are named only in their own folders.
sh scripts/check-format-names.sh
