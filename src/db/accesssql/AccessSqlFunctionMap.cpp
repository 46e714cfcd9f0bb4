#include "db/accesssql/AccessSqlFunctionMap.h"

#include <array>

namespace tabulex {

namespace {

using F = TAccessSqlFunction;

// Sorted by nothing in particular: the table is small and looked up once per call site.
constexpr std::array kFunctions = {
    // rewritten by the translator
    F{"IIf", "", F::Special, 3, 3},
    F{"Nz", "", F::Special, 1, 2},
    F{"Switch", "", F::Special, 2, -1},
    F{"Choose", "", F::Special, 2, -1},
    F{"IsNull", "", F::Special, 1, 1},
    // aggregates
    F{"Count", "count", F::Aggregate, 1, 1},
    F{"Sum", "sum", F::Aggregate, 1, 1},
    F{"Avg", "avg", F::Aggregate, 1, 1},
    F{"Min", "min", F::Aggregate, 1, 1},
    F{"Max", "max", F::Aggregate, 1, 1},
    F{"First", "access_first", F::Aggregate, 1, 1},
    F{"Last", "access_last", F::Aggregate, 1, 1},
    F{"StDev", "access_stdev", F::Aggregate, 1, 1},
    F{"StDevP", "access_stdevp", F::Aggregate, 1, 1},
    F{"Var", "access_var", F::Aggregate, 1, 1},
    F{"VarP", "access_varp", F::Aggregate, 1, 1},
    // text
    F{"Left", "access_left", F::Scalar, 2, 2},
    F{"Right", "access_right", F::Scalar, 2, 2},
    F{"Mid", "access_mid", F::Scalar, 2, 3},
    F{"Len", "access_len", F::Scalar, 1, 1},
    F{"InStr", "access_instr", F::Scalar, 2, 4},
    F{"InStrRev", "access_instrrev", F::Scalar, 2, 4},
    F{"UCase", "access_ucase", F::Scalar, 1, 1},
    F{"LCase", "access_lcase", F::Scalar, 1, 1},
    F{"Trim", "access_trim", F::Scalar, 1, 1},
    F{"LTrim", "access_ltrim", F::Scalar, 1, 1},
    F{"RTrim", "access_rtrim", F::Scalar, 1, 1},
    F{"Replace", "access_replace", F::Scalar, 3, 6},
    F{"Space", "access_space", F::Scalar, 1, 1},
    F{"String", "access_string", F::Scalar, 2, 2},
    F{"StrReverse", "access_strreverse", F::Scalar, 1, 1},
    F{"StrComp", "access_strcomp", F::Scalar, 2, 3},
    F{"Chr", "access_chr", F::Scalar, 1, 1},
    F{"ChrW", "access_chrw", F::Scalar, 1, 1},
    F{"Asc", "access_asc", F::Scalar, 1, 1},
    F{"AscW", "access_ascw", F::Scalar, 1, 1},
    F{"Val", "access_val", F::Scalar, 1, 1},
    F{"Str", "access_str", F::Scalar, 1, 1},
    F{"Format", "access_format", F::Scalar, 1, 2},
    F{"Hex", "access_hex", F::Scalar, 1, 1},
    F{"Oct", "access_oct", F::Scalar, 1, 1},
    // conversion and tests
    F{"CStr", "access_cstr", F::Scalar, 1, 1},
    F{"CLng", "access_clng", F::Scalar, 1, 1},
    F{"CInt", "access_cint", F::Scalar, 1, 1},
    F{"CByte", "access_cbyte", F::Scalar, 1, 1},
    F{"CDbl", "access_cdbl", F::Scalar, 1, 1},
    F{"CSng", "access_csng", F::Scalar, 1, 1},
    F{"CCur", "access_ccur", F::Scalar, 1, 1},
    F{"CDec", "access_cdbl", F::Scalar, 1, 1},
    F{"CDate", "access_cdate", F::Scalar, 1, 1},
    F{"CVDate", "access_cdate", F::Scalar, 1, 1},
    F{"CBool", "access_cbool", F::Scalar, 1, 1},
    F{"IsNumeric", "access_isnumeric", F::Scalar, 1, 1},
    F{"IsDate", "access_isdate", F::Scalar, 1, 1},
    // numbers
    F{"Abs", "access_abs", F::Scalar, 1, 1},
    F{"Int", "access_int", F::Scalar, 1, 1},
    F{"Fix", "access_fix", F::Scalar, 1, 1},
    F{"Round", "access_round", F::Scalar, 1, 2},
    F{"Sgn", "access_sgn", F::Scalar, 1, 1},
    F{"Sqr", "access_sqr", F::Scalar, 1, 1},
    F{"Exp", "access_exp", F::Scalar, 1, 1},
    F{"Log", "access_log", F::Scalar, 1, 1},
    F{"Sin", "access_sin", F::Scalar, 1, 1},
    F{"Cos", "access_cos", F::Scalar, 1, 1},
    F{"Tan", "access_tan", F::Scalar, 1, 1},
    F{"Atn", "access_atn", F::Scalar, 1, 1},
    // dates
    F{"Year", "access_year", F::Scalar, 1, 1},
    F{"Month", "access_month", F::Scalar, 1, 1},
    F{"Day", "access_day", F::Scalar, 1, 1},
    F{"Hour", "access_hour", F::Scalar, 1, 1},
    F{"Minute", "access_minute", F::Scalar, 1, 1},
    F{"Second", "access_second", F::Scalar, 1, 1},
    F{"Weekday", "access_weekday", F::Scalar, 1, 2},
    F{"WeekdayName", "access_weekdayname", F::Scalar, 1, 3},
    F{"MonthName", "access_monthname", F::Scalar, 1, 2},
    F{"DateAdd", "access_dateadd", F::Scalar, 3, 3},
    F{"DateDiff", "access_datediff", F::Scalar, 3, 5},
    F{"DatePart", "access_datepart", F::Scalar, 2, 4},
    F{"DateSerial", "access_dateserial", F::Scalar, 3, 3},
    F{"TimeSerial", "access_timeserial", F::Scalar, 3, 3},
    F{"DateValue", "access_datevalue", F::Scalar, 1, 1},
    F{"TimeValue", "access_timevalue", F::Scalar, 1, 1},
    F{"Now", "access_now", F::Scalar, 0, 0},
    F{"Date", "access_date", F::Scalar, 0, 0},
    F{"Time", "access_time", F::Scalar, 0, 0},
};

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

const TAccessSqlFunction* FindAccessSqlFunction(std::string_view name) {
    if (!name.empty() && name.back() == '$')
        name.remove_suffix(1);
    for (const TAccessSqlFunction& f : kFunctions)
        if (SameName(f.AccessName, name))
            return &f;
    return nullptr;
}

} // namespace tabulex
