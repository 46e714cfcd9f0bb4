#pragma once

#include "platform/RegionalSettings.h"

#include <array>
#include <string>
#include <string_view>

namespace tabulex {

//! Turns the regional AM/PM designators and short month names of a text into the English
//! forms the date catalogue reads. Matching is case-sensitive, as the regional texts are.
class TDateLocaleTranslator {
public:
    //! Takes the designators and month names of the given (by default the current) settings.
    explicit TDateLocaleTranslator(const TFormatSettings& settings = FormatSettings());

    bool ContainsAmPm(std::string_view text) const;
    //! The first AM designator becomes "AM", the first PM designator "PM".
    std::string TranslateAmPm(std::string_view text) const;
    bool ContainsMonthName(std::string_view text) const;
    //! The first occurrence of each regional month name becomes "jan" ... "dec".
    std::string TranslateMonthNames(std::string_view text) const;
    //! Regional names to English, all lower case, then each month's first English name (with
    //! the rest of its word, so "january" and "jan" alike) becomes its number "1" ... "12".
    std::string MonthNamesToNumbers(std::string_view text) const;
    //! The month number of one month word, or 0 when it names no month.
    int MonthNumber(std::string_view word) const;

private:
    std::string FAm;
    std::string FPm;
    std::array<std::string, 12> FMonths;
};

} // namespace tabulex
