#include "source/ValueText.h"

#include "db/DbQuery.h"
#include "format/DateTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tabulex {

TValueText::TValueText() : FSettings(FormatSettings()) {}
TValueText::TValueText(const TFormatSettings& settings) : FSettings(settings) {}

void TValueText::AppendGeneralFloat(std::string& out, double value, std::string_view separator) {
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NAN" : (value > 0 ? "INF" : "-INF");
        return;
    }
    if (value == 0) {
        out += '0';
        return;
    }
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    // buffer: [-]d.ddddddddddddddE[+-]xx
    char* e = std::strchr(buffer, 'e');
    int exponent = std::atoi(e + 1);
    *e = '\0';
    bool negative = buffer[0] == '-';
    std::string digits;
    for (const char* p = buffer + (negative ? 1 : 0); *p; ++p)
        if (*p != '.')
            digits.push_back(*p);
    digits.erase(digits.find_last_not_of('0') + 1);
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
        out.append(digits, 0, intDigits);
        out += separator;
        out.append(digits, intDigits);
        return;
    }
    out += digits[0];
    if (digits.size() > 1) {
        out += separator;
        out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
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
        std::string digits(fraction);
        digits.erase(digits.find_last_not_of('0') + 1);
        out = FormatDateTime(FSettings.ShortDateFormat, moment, FSettings) + " " +
              FormatDateTime(FSettings.LongTimeFormat, moment, FSettings) +
              FSettings.DecimalSeparator + digits;
        return;
    }
    out = RegionalDateTimeText(moment, type == ftTimeStamp ? ftDateTime : type, FSettings);
}

void TValueText::Format(TDbQuery& query, int field, TFieldType type, std::string& out) const {
    out.clear();
    if (query.IsNull(field))
        return;
    switch (type) {
    case ftFloat:
    case ftCurrency:
    case ftSingle:
    case ftExtended:
        AppendGeneralFloat(out, query.AsDouble(field), FSettings.DecimalSeparator);
        return;
    case ftBCD:
    case ftFMTBcd:
        out.assign(query.AsText(field));
        PutDecimalSeparator(out);
        return;
    case ftBoolean:
        out = query.AsBoolean(field) ? "True" : "False";
        return;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        FormatDate(query, field, type, out);
        return;
    default:
        // Integers as digits, texts as stored, GUIDs in braces, binary data as hexadecimal:
        // the query's own text of these is already what the writers receive.
        out.assign(query.AsText(field));
    }
}

} // namespace tabulex
