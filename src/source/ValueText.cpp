#include "source/ValueText.h"

#include "db/DbQuery.h"
#include "format/DateTime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tabulex {

TValueText::TValueText() : TValueText(FormatSettings()) {}
TValueText::TValueText(const TFormatSettings& settings) : FSettings(settings), FDates(settings) {}

void TValueText::AppendGeneralFloat(std::string& out, double value, std::string_view separator) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    // 15 significant digits, rounded as printf's "%.14e" rounds them (the exact binary value,
    // halves to even): [-]d.ddddddddddddddE[+-]xx
    char buffer[40];
    const char* end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
    const char* e = std::find(static_cast<const char*>(buffer), end, 'e');
    const char* exponentStart = e + 1 + (e[1] == '+' ? 1 : 0);
    int exponent = 0;
    std::from_chars(exponentStart, end, exponent);
    const bool negative = buffer[0] == '-';
    char digitBuffer[16];
    std::size_t count = 0;
    for (const char* p = buffer + (negative ? 1 : 0); p != e; ++p)
        if (*p != '.')
            digitBuffer[count++] = *p;
    while (count > 1 && digitBuffer[count - 1] == '0')
        --count;
    const std::string_view digits(digitBuffer, count);
    if (negative)
        out += '-';
    // Plain digits while they fit in 15 places and the value is not below 0.00001.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            out += '0';
            out += separator;
            out.append(static_cast<std::size_t>(-exponent - 1), '0');
            out += digits;
            return;
        }
        std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            out += digits;
            out.append(intDigits - digits.size(), '0');
            return;
        }
        out += digits.substr(0, intDigits);
        out += separator;
        out += digits.substr(intDigits);
        return;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += separator;
        out += digits.substr(1);
    }
    out += 'E';
    char exponentText[8];
    out.append(exponentText,
               std::to_chars(exponentText, exponentText + sizeof exponentText, exponent).ptr);
}

void TValueText::PutDecimalSeparator(std::string& text) const {
    if (FSettings.DecimalSeparator == ".")
        return;
    std::size_t dot = text.find('.');
    if (dot != std::string::npos)
        text.replace(dot, 1, FSettings.DecimalSeparator);
}

void TValueText::FormatDate(TDbQuery& query, int field, TFieldType type, std::string& out) const {
    TDbDateTime value = query.AsDateTime(field);
    // A date has a year from 1 on: all zero is NULL or no date, told apart only then, so
    // that the common case decodes the value once.
    if (value.Year == 0 && query.IsNull(field))
        return;
    TDateTime moment;
    moment.Year = value.Year;
    moment.Month = value.Month;
    moment.Day = value.Day;
    moment.Hour = value.Hour;
    moment.Minute = value.Minute;
    moment.Second = value.Second;
    moment.Millisecond = value.Fraction / 10000;
    // Extended date/time values carry 100 ns; the regional time has seconds only, so the
    // fraction follows the seconds rather than being lost.
    if (type == ftTimeStamp && value.Fraction != 0) {
        char fraction[16];
        std::snprintf(fraction, sizeof fraction, "%07d", value.Fraction);
        std::string_view digits(fraction);
        digits = digits.substr(0, digits.find_last_not_of('0') + 1);
        FDates.Date().AppendTo(out, moment);
        out += ' ';
        FDates.Time().AppendTo(out, moment);
        out += FSettings.DecimalSeparator;
        out += digits;
        return;
    }
    FDates.AppendTo(out, moment, type == ftTimeStamp ? ftDateTime : type);
}

void TValueText::Format(TDbQuery& query, int field, TFieldType type, std::string& out) const {
    const std::string_view text = Text(query, field, type, out);
    if (text.data() != out.data())
        out.assign(text);
}

std::string_view TValueText::Text(TDbQuery& query, int field, TFieldType type,
                                  std::string& buffer) const {
    buffer.clear();
    switch (type) {
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        FormatDate(query, field, type, buffer);
        return buffer;
    default:
        break;
    }
    if (query.IsNull(field))
        return {};
    switch (type) {
    case ftFloat:
    case ftCurrency:
    case ftSingle:
    case ftExtended:
        AppendGeneralFloat(buffer, query.AsDouble(field), FSettings.DecimalSeparator);
        return buffer;
    case ftBCD:
    case ftFMTBcd:
        if (FSettings.DecimalSeparator == ".")
            return query.AsText(field);
        buffer.assign(query.AsText(field));
        PutDecimalSeparator(buffer);
        return buffer;
    case ftBoolean:
        return query.AsBoolean(field) ? "True" : "False";
    default:
        // Integers as digits, texts as stored, GUIDs in braces, binary data as hexadecimal:
        // the query's own text of these is already what the writers receive.
        return query.AsText(field);
    }
}

} // namespace tabulex
