#include "format/NumberFormatParser.h"

#include "format/Regex.h"
#include "format/TextRoutines.h"
#include "platform/RegionalSettings.h"
#include "platform/Strings.h"

#include <cstdint>
#include <stdexcept>

namespace tabulex {

namespace {

using namespace formattext;

bool IsHexText(std::string_view text) {
    bool letter = false;
    for (char c : text) {
        if (c >= 'A' && c <= 'F')
            letter = true;
        else if (c < '0' || c > '9')
            return false;
    }
    return letter;
}

// "1E20" is a number in exponent form long before it is the hexadecimal 7712.
bool IsExponentText(std::string_view text) {
    static const TRegex exponent(R"(^\s*\d+(\.\d*)?E\d+\s*$)");
    return exponent.Matches(text);
}

// A value whose points can only be thousands separators: 1.234 or 12.345.678,9.
bool HasOnlyThousandsPoints(std::string_view text) {
    static const TRegex grouped(R"(^\s*[-+]?\d{1,3}(\.\d{3})+(,\d*)?(E[-+]?\d+)?-?\s*$)");
    return !Contains(text, ".") || grouped.Matches(text);
}

// What a plain SQL number looks like; nothing else may leave the plain form.
bool IsPlainNumber(std::string_view text) {
    static const TRegex plain(R"(^[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?$)");
    return plain.Matches(text);
}

std::string StripEnclosing(std::string text, char quote) {
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return text.substr(1, text.size() - 2);
    return text;
}

std::string Finish(std::string text) {
    text = StripEnclosing(std::move(text), '\'');
    text = StripEnclosing(std::move(text), '"');
    return TrimWhiteSpace(text);
}

std::string HexToDecimal(std::string_view text) {
    std::string digits = Finish(std::string(text));
    std::uint64_t value = 0;
    bool any = false;
    for (char c : digits) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0 || value > (INT64_MAX >> 4))
            throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
        value = value * 16 + static_cast<std::uint64_t>(d);
        any = true;
    }
    if (!any || value > static_cast<std::uint64_t>(INT64_MAX))
        throw std::runtime_error("'" + std::string(text) + "' is not a valid integer value");
    return std::to_string(value);
}

std::string Unwrap(std::string_view text, std::string_view opener) {
    std::string rest(After(text, opener));
    if (!rest.empty() && rest.back() == ')')
        rest.pop_back();
    return rest;
}

} // namespace

std::string_view NumberFormatName(TNumberFormat format) {
    static const char* names[] = {"nfUndefined", "nfNethedland", "nfBoolean",    "nfHex",
                                  "nfDollar",    "nfNumberInt",  "nfNumberLong", "nfNormal"};
    return format >= nfUndefined && format <= nfNormal ? names[format] : "nfUndefined";
}

TNumberFormatParser::TNumberFormatParser()
    : TNumberFormatParser(FormatSettings().DecimalSeparator) {}

TNumberFormatParser::TNumberFormatParser(std::string localeDecimalSeparator)
    : FLocaleDecimalSeparator(std::move(localeDecimalSeparator)) {}

TNumberFormat TNumberFormatParser::DetectNumberFormat(std::string_view text) const {
    const size_t comma = text.find(',');
    if (EndsWith(text, "-"))
        return nfNethedland;
    if (comma != std::string_view::npos) {
        std::string_view before = text.substr(0, comma);
        std::string_view after = text.substr(comma + 1);
        if (after.size() == 3 && (before == "0" || FLocaleDecimalSeparator == ","))
            return nfNethedland;
        if (after.size() != 3 && !Contains(after, ","))
            return nfNethedland;
    }
    const std::string word = LowerCase(TrimWhiteSpace(text));
    for (const char* b : {"true", "false", "y", "n", "yes", "no", "是", "否"}) {
        if (word == b)
            return nfBoolean;
    }
    if (IsHexText(text) && !IsExponentText(text))
        return nfHex;
    const std::string trimmed = TrimWhiteSpace(text);
    if (StartsWith(trimmed, "$") || StartsWith(trimmed, "US$"))
        return nfDollar;
    if (StartsWith(trimmed, "NumberInt"))
        return nfNumberInt;
    if (StartsWith(trimmed, "NumberLong"))
        return nfNumberLong;
    return nfNormal;
}

std::string TNumberFormatParser::Rewrite(std::string_view text, TNumberFormat format,
                                         bool localeForm) const {
    const bool commaLocale = FLocaleDecimalSeparator == ",";
    switch (format) {
    case nfNethedland: {
        if (localeForm && commaLocale)
            return std::string(text);
        std::string v(text);
        if (EndsWith(v, "-"))
            v = "-" + std::string(Before(v, "-"));
        return ReplaceAll(ReplaceAll(v, ".", ""), ",", ".");
    }
    case nfBoolean: {
        const std::string word = LowerCase(TrimWhiteSpace(text));
        return word == "true" || word == "y" || word == "yes" || word == "是" ? "1" : "0";
    }
    case nfHex:
        return HexToDecimal(text);
    case nfDollar: {
        // The amount is a number in its own right: "$1,000" is a thousand, not "1,000".
        std::string amount = Finish(std::string(After(text, "$")));
        if (localeForm)
            return amount;
        TNumberFormat own = DetectNumberFormat(amount);
        return own == nfDollar ? amount : Rewrite(amount, own, false);
    }
    case nfNumberInt:
        return Unwrap(text, "NumberInt(");
    case nfNumberLong:
        return Unwrap(text, "NumberLong(");
    default:
        if (localeForm && commaLocale)
            return ReplaceAll(text, ".", ",");
        return ReplaceAll(text, ",", "");
    }
}

std::string TNumberFormatParser::NormalizeNumber(std::string_view text, TNumberFormat format,
                                                 std::string_view mode) const {
    const bool localeForm = mode == "DB";
    std::string v = Rewrite(text, format, localeForm);
    if (localeForm && !FLocaleDecimalSeparator.empty() && FLocaleDecimalSeparator != ",")
        v = ReplaceAll(v, ".", FLocaleDecimalSeparator);
    v = Finish(std::move(v));
    // The plain form is written into SQL text without quotes, so it must be a number.
    if (!localeForm && !IsPlainNumber(v))
        throw std::runtime_error("'" + std::string(text) + "' is not a valid number");
    return v;
}

TNumberFormat TNumberFormatParser::FieldValueFormat(std::string_view text,
                                                    TNumberFormat& fieldFormat) const {
    const TNumberFormat own = DetectNumberFormat(text);
    if (fieldFormat == nfUndefined)
        fieldFormat = own;
    if (own == fieldFormat)
        return own;
    // Reading "1,5" as 15 because the first value was "5" would change the number.
    if (fieldFormat == nfNormal && own == nfNethedland)
        return own;
    // In a decimal-comma field a point is a thousands separator only where it groups three
    // digits; "1.5" stays one and a half.
    if (fieldFormat == nfNethedland && !HasOnlyThousandsPoints(text))
        return own;
    if (fieldFormat == nfHex && IsExponentText(text))
        return own;
    return fieldFormat;
}

std::string TNumberFormatParser::NormalizeFieldNumber(std::string_view text,
                                                      TNumberFormat& fieldFormat,
                                                      std::string_view mode) const {
    return NormalizeNumber(text, FieldValueFormat(text, fieldFormat), mode);
}

} // namespace tabulex
