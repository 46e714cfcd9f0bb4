/*
 * Supplies the SQLite function access_parameter(name, type), which translated Access queries call
 * for each parameter. RegisterAccessParameters stores the caller's TAccessParameterValues as the
 * function's user data. At each call, ParameterFunction looks up the name, checking command-line
 * values before session ones. SetTyped then turns the text into an SQL value by the declared type,
 * or sets an error naming the parameter and its value.
 */
#include "db/accesssql/AccessFunctionDate.h"
#include "db/accesssql/AccessSql.h"

#include <cerrno>
#include <cstdlib>
#include <sqlite3.h>

namespace tabulex {

// Command-line values are searched first, so they win over session values for the same name.
const std::string* TAccessParameterValues::Find(std::string_view name) const {
    for (const TNameValueList* list : {&CommandLine, &Session})
        if (list->Contains(name))
            return &list->Value(name);
    return nullptr;
}

namespace {

// Accepts whole numbers only. strtoll takes leading blanks and a sign, but trailing text or an
// out-of-range value (errno set) fails, so "12" passes while "12.0" and "12 " fail.
bool IsWhole(const std::string& text, long long& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Accepts any text that strtod reads to its end, such as "1.5" or "2e3".
bool IsNumber(const std::string& text, double& out) {
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return *end == '\0';
}

void Fail(sqlite3_context* context, const std::string& message) {
    sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

bool IsType(std::string_view type, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (SameText(type, name))
            return true;
    return false;
}

// The value typed for a parameter, as the type its declaration gives it. An undeclared
// (implicit) parameter takes a number when the text is one, as Access compares it.
void SetTyped(sqlite3_context* context, const std::string& name, std::string_view type,
              const std::string& text) {
    // The error text is built first because several branches below fail with it, some of them
    // adding a hint.
    const std::string bad = "The value \"" + text + "\" of the parameter [" + name +
                            "] is not a valid " + std::string(type) + ".";
    if (IsType(type, {"Text", "Memo", "Char", "VarChar", "LongText", "Guid"})) {
        sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    // Tries canonical text first, then Access date text read as month-day-year with this year
    // passed in; the stored value is always the canonical text of ToText.
    if (IsType(type, {"DateTime", "Date", "Time"})) {
        TAccessDateTime date;
        int year, month, day;
        LocalNow().Parts(year, month, day);
        if (!ParseCanonicalDateTime(text, date) &&
            !ParseAccessDateText(text, TDateOrder::MonthDayYear, year, date))
            return Fail(context, bad + " Write dates as YYYY-MM-DD or YYYY-MM-DD HH:MM:SS.");
        const std::string value = date.ToText();
        sqlite3_result_text(context, value.c_str(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT);
        return;
    }
    // True is -1, as Access stores a Yes/No value. Words are matched ignoring case and digits
    // exactly, so "1" is also true.
    if (IsType(type, {"Bit", "YesNo", "Logical", "Boolean"})) {
        if (SameText(text, "True") || SameText(text, "Yes") || SameText(text, "On") ||
            text == "-1" || text == "1")
            return sqlite3_result_int(context, -1);
        if (SameText(text, "False") || SameText(text, "No") || SameText(text, "Off") || text == "0")
            return sqlite3_result_int(context, 0);
        return Fail(context, bad + " Write True or False.");
    }
    long long whole = 0;
    double number = 0;
    // Integer types take whole text only: "007" gives 7, and "7.5" fails.
    if (IsType(type, {"Byte", "Short", "Long", "Integer", "SmallInt", "BigInt"})) {
        if (!IsWhole(text, whole))
            return Fail(context, bad);
        return sqlite3_result_int64(context, whole);
    }
    // Variant tries whole, then real, and keeps anything else as text, so it never fails.
    if (IsType(type, {"Value", "Variant"})) {
        if (IsWhole(text, whole))
            return sqlite3_result_int64(context, whole);
        if (IsNumber(text, number))
            return sqlite3_result_double(context, number);
        sqlite3_result_text(context, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return;
    }
    // Any other declared type, such as Double or Currency, takes a whole or real number and fails
    // on other text.
    if (IsWhole(text, whole))
        return sqlite3_result_int64(context, whole);
    if (!IsNumber(text, number))
        return Fail(context, bad);
    sqlite3_result_double(context, number);
}

void ParameterFunction(sqlite3_context* context, int, sqlite3_value** args) {
    // User data is the pointer given to RegisterAccessParameters; when it is null there are no
    // values, so every call fails.
    const auto* values = static_cast<const TAccessParameterValues*>(sqlite3_user_data(context));
    const char* rawName = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    const char* rawType = reinterpret_cast<const char*>(sqlite3_value_text(args[1]));
    const std::string name = rawName ? rawName : "";
    // A NULL type argument falls back to Value, which takes the Variant branch of SetTyped.
    const std::string type = rawType ? rawType : "Value";
    const std::string* text = values ? values->Find(name) : nullptr;
    if (!text)
        return Fail(context, "The query needs a value for its parameter [" + name +
                                 "]: give it in the session file's [Parameters] section or on "
                                 "the command line as \"param:" +
                                 name + "=value\".");
    SetTyped(context, name, type, *text);
}

} // namespace

void RegisterAccessParameters(sqlite3* db, const TAccessParameterValues* values) {
    // The values are only read, but SQLite takes user data as a non-const void*; no destructor is
    // given, so the caller keeps ownership.
    sqlite3_create_function(db, "access_parameter", 2, SQLITE_UTF8,
                            const_cast<TAccessParameterValues*>(values), ParameterFunction, nullptr,
                            nullptr);
}

} // namespace tabulex
