/*
 * Builds the single table of Access functions that the translator consults. It holds the
 * translator's own rewritten forms and SQLite aggregates first, followed by the rows each
 * implementation file supplies. The table is built on first use, and lookups scan it linearly by
 * name.
 */
#include "db/accesssql/AccessSqlFunctionMap.h"

#include "db/accesssql/AccessFunctionCalendar.h"
#include "db/accesssql/AccessFunctionFormat.h"
#include "db/accesssql/AccessFunctionNumber.h"
#include "db/accesssql/AccessFunctionText.h"

#include <vector>

namespace tabulex {

namespace {

using F = TAccessSqlFunction;

// The functions the translator rewrites, and the aggregates SQLite has itself.
constexpr TAccessSqlFunction kTranslatorFunctions[] = {
    F{"IIf", "", F::Special, 3, 3},      F{"Nz", "", F::Special, 1, 2},
    F{"Switch", "", F::Special, 2, -1},  F{"Choose", "", F::Special, 2, -1},
    F{"IsNull", "", F::Special, 1, 1},   F{"Count", "count", F::Aggregate, 1, 1},
    F{"Sum", "sum", F::Aggregate, 1, 1}, F{"Avg", "avg", F::Aggregate, 1, 1},
    F{"Min", "min", F::Aggregate, 1, 1}, F{"Max", "max", F::Aggregate, 1, 1},
};

// Translator rows come first, and FindAccessSqlFunction returns the first match, so a name listed
// twice resolves to the earlier row.
std::vector<TAccessSqlFunction> AllFunctions() {
    std::vector<TAccessSqlFunction> rows(std::begin(kTranslatorFunctions),
                                         std::end(kTranslatorFunctions));
    for (auto part : {AccessTextFunctions(), AccessNumberFunctions(), AccessDateFunctions(),
                      AccessFormatFunctions()})
        rows.insert(rows.end(), part.begin(), part.end());
    return rows;
}

// Case folding is ASCII-only; bytes outside a to z must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 'a' + 'A');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::span<const TAccessSqlFunction> AccessSqlFunctions() {
    // Built once, on the first call, as a function-local static, so the returned span stays valid
    // for the rest of the program.
    static const std::vector<TAccessSqlFunction> rows = AllFunctions();
    return rows;
}

const TAccessSqlFunction* FindAccessSqlFunction(std::string_view name) {
    // Only one trailing '$' is dropped, so "Left$" finds Left.
    if (!name.empty() && name.back() == '$')
        name.remove_suffix(1);
    for (const TAccessSqlFunction& f : AccessSqlFunctions())
        if (!f.AccessName.empty() && SameName(f.AccessName, name))
            return &f;
    return nullptr;
}

} // namespace tabulex
