/*
 * Two text helpers for date formats: one swaps the Excel catalogue names for the patterns of their
 * values, the other strips a zone word standing just before a trailing four-digit year.
 */
#include "dialect/DateZone.h"

#include "platform/Strings.h"

#include <cctype>

namespace tabulex {

namespace {

bool IsYear(const std::string& word) {
    if (word.size() != 4)
        return false;
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

//! An offset (+0000, -05:00) or a zone name (GMT, UTC, CET).
bool IsZone(const std::string& word) {
    if (word.empty())
        return false;
    if (word[0] == '+' || word[0] == '-')
        return true;
    for (char c : word)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

// DATETIME must be replaced first: EXCEL DATE is its prefix, so replacing that first would leave
// YYYY-MM-DDTIME.
std::string ReplaceExcelFormatNames(const std::string& format) {
    std::string f = ReplaceAllText(format, "EXCEL DATETIME", "YYYY-MM-DD HH24:MI:SS");
    f = ReplaceAllText(f, "EXCEL DATE", "YYYY-MM-DD");
    return ReplaceAllText(f, "EXCEL TIME", "HH24:MI:SS");
}

// For Wed jan 15 10:30:00 +0000 2020, yearAt is the last space, end the last 0 of +0000 and zoneAt
// the space before it, giving Wed jan 15 10:30:00 plus " 2020". Without a zone the word before the
// year is the time, which IsZone rejects, so the value stays as is.
std::string RemoveZoneBeforeYear(const std::string& value) {
    const std::size_t yearAt = value.find_last_of(' ');
    if (yearAt == std::string::npos || !IsYear(value.substr(yearAt + 1)))
        return value;
    const std::size_t end = value.find_last_not_of(' ', yearAt);
    if (end == std::string::npos)
        return value;
    const std::size_t zoneAt = value.find_last_of(' ', end);
    if (zoneAt == std::string::npos || !IsZone(value.substr(zoneAt + 1, end - zoneAt)))
        return value;
    return value.substr(0, zoneAt) + value.substr(yearAt);
}

} // namespace tabulex
