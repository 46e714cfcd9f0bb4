#include "dialect/SqliteDateFormatParser.h"

#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;

std::vector<std::string> TSqliteDateFormatParser::RewriteFormats() const {
    std::vector<std::string> formats;
    for (const TDateFormatEntry& e : TDateFormatDetector::Catalogue()) {
        if (e.Name != "yyyymm" && !Contains(LowerCase(e.Name), "excel"))
            formats.push_back(e.Name);
    }
    return formats;
}

std::string TSqliteDateFormatParser::RewriteValue(const std::string& value, const std::string& a) {
    if (a == "ISODate")
        return value;
    std::string v = TranslateAmPm(value, a);
    v = TranslateMonthNames(v, a);
    const TDateFormatEntry* entry = TDateFormatDetector::Find(a);
    if (!entry)
        return v;
    std::optional<TDateParts> parts = TDateFormatDetector::ReadParts(v, *entry, Translator());
    if (!parts)
        return v;
    std::string hour = parts->Hour;
    if (IsDigits(hour) && hour.size() <= 2) {
        const int h = std::stoi(hour);
        const std::string upper = UpperCase(v);
        if (Contains(upper, "PM") && h < 12)
            hour = std::to_string(h + 12);
        else if (Contains(a, "AM") && Contains(upper, "AM") && h == 12)
            hour.assign(1, '0'); // 12:30 AM is half past midnight
    }
    std::string result;
    if (!parts->Year.empty()) {
        result = parts->Year;
        if (!parts->Month.empty())
            result += "-" + parts->Month;
        if (!parts->Day.empty())
            result += "-" + parts->Day;
    }
    if (!hour.empty()) {
        result += " " + hour;
        if (!parts->Minute.empty()) {
            result += ":" + parts->Minute;
            if (!parts->Second.empty()) {
                result += ":" + parts->Second;
                if (!parts->Fraction.empty())
                    result += "." + parts->Fraction;
            }
        }
    }
    return result;
}

std::string TSqliteDateFormatParser::CleanValue(const std::string& value, const std::string&) {
    return TrimWhiteSpace(value);
}

} // namespace tabulex
