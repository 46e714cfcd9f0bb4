#include "format/DateLocaleTranslator.h"

#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <algorithm>

namespace tabulex {

namespace {

using namespace formattext;

constexpr std::array<const char*, 12> EnglishMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

TDateLocaleTranslator::TDateLocaleTranslator(const TFormatSettings& settings)
    : FAm(settings.TimeAMString), FPm(settings.TimePMString), FMonths(settings.ShortMonthNames) {}

// Empty designators and names (locales without them) never match: an empty text would
// "occur" everywhere.
bool TDateLocaleTranslator::ContainsAmPm(std::string_view text) const {
    return (!FAm.empty() && Contains(text, FAm)) || (!FPm.empty() && Contains(text, FPm));
}

std::string TDateLocaleTranslator::TranslateAmPm(std::string_view text) const {
    std::string result = ReplaceFirst(text, FAm, "AM");
    return ReplaceFirst(result, FPm, "PM");
}

bool TDateLocaleTranslator::ContainsMonthName(std::string_view text) const {
    return std::any_of(FMonths.begin(), FMonths.end(), [&](const std::string& name) {
        return !name.empty() && Contains(text, name);
    });
}

std::string TDateLocaleTranslator::TranslateMonthNames(std::string_view text) const {
    // Longer names first, so that a name inside another ("1月" in "11月") is not taken from it.
    std::array<int, 12> order{};
    for (int i = 0; i < 12; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return FMonths[a].size() > FMonths[b].size(); });
    std::string result(text);
    for (int m : order)
        result = ReplaceFirst(result, FMonths[m], EnglishMonths[m]);
    return result;
}

std::string TDateLocaleTranslator::MonthNamesToNumbers(std::string_view text) const {
    std::string result = LowerCase(TranslateMonthNames(text));
    for (int m = 0; m < 12; ++m) {
        size_t at = result.find(EnglishMonths[m]);
        if (at == std::string::npos)
            continue;
        size_t end = at + 3;
        while (end < result.size() && IsAsciiLetter(result[end]))
            ++end;
        result = result.substr(0, at) + std::to_string(m + 1) + result.substr(end);
    }
    return result;
}

int TDateLocaleTranslator::MonthNumber(std::string_view word) const {
    std::string number = TrimWhiteSpace(MonthNamesToNumbers(TrimWhiteSpace(word)));
    if (!IsDigits(number) || number.size() > 2)
        return 0;
    int month = std::stoi(number);
    return month >= 1 && month <= 12 ? month : 0;
}

} // namespace tabulex
