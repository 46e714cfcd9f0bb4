#include "format/DateFormatParser.h"

#include "format/Regex.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace tabulex {

namespace {

using namespace formattext;

bool IsExcelFormat(std::string_view name) {
    return name == "Excel DateTime" || name == "Excel Date" || name == "Excel Time";
}

int ToInt(const std::string& digits, int fallback) {
    if (digits.empty())
        return fallback;
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size())
        return -1;
    return value;
}

// Fraction digits as milliseconds: ".5" is 500 ms, ".123456" is 123 ms.
int FractionMs(const std::string& digits) {
    if (digits.empty())
        return 0;
    std::string ms = digits.substr(0, 3);
    while (ms.size() < 3)
        ms += '0';
    return ToInt(ms, 0);
}

// Excel serials are written with a point; the regional separator is accepted as well.
double ReadSerial(const std::string& value) {
    std::string text = TrimWhiteSpace(value);
    const std::string& sep = FormatSettings().DecimalSeparator;
    if (!sep.empty() && sep != ".")
        text = ReplaceAll(text, sep, ".");
    double number = 0;
    const char* first = text.data();
    if (!text.empty() && text[0] == '+')
        ++first;
    auto [end, ec] = std::from_chars(first, text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw std::runtime_error("'" + value + "' is not a valid floating point value");
    return number;
}

TDateTime SerialOf(const std::string& value) {
    try {
        return SerialToDateTime(ReadSerial(value));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("'" + value + "' is not a valid date: " + e.what());
    }
}

const TRegex& TimeZoneRegex() {
    static const TRegex regex(R"([+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)");
    return regex;
}

const TRegex& FractionRegex() {
    static const TRegex regex(R"(([\:|\.]\d{1,9})\s?[A|a|P|p]?[M|m]?$)");
    return regex;
}

} // namespace

TDateFormatParser::TDateFormatParser() = default;

std::string TDateFormatParser::TranslateDateFormat(std::string_view format) const {
    return std::string(format);
}

std::string TDateFormatParser::FieldTypeDateFormat(std::string_view format, TFieldType) const {
    return std::string(format);
}

std::string TDateFormatParser::RewriteValue(const std::string& value, const std::string&) {
    return value;
}

std::string TDateFormatParser::CleanValue(const std::string& value, const std::string&) {
    return value;
}

void TDateFormatParser::EnsureTables() {
    if (FTablesBuilt)
        return;
    // Built on first use rather than in the constructor, where the dialect's overrides of
    // TranslateDateFormat and RewriteFormats are not yet in place.
    FFormatList.push_back(std::string(AutoDetect));
    std::set<std::string> listed;
    for (const TDateFormatEntry& e : TDateFormatDetector::Catalogue()) {
        const std::string form = TranslateDateFormat(e.Name);
        FBackMap[UpperCase(form)] = e.Name; // the last format of a shared form wins
        if (listed.insert(form).second)
            FFormatList.push_back(form);
    }
    for (const std::string& name : RewriteFormats())
        FRewriteFormats.insert(UpperCase(name));
    FTablesBuilt = true;
}

std::string TDateFormatParser::DetectDateFormat(std::string_view text) {
    ClearTranslationCaches();
    return FDetector.DetectDateFormat(text);
}

std::string TDateFormatParser::DetectDialectDateFormat(std::string_view text) {
    std::string name = DetectDateFormat(text);
    if (name == TDateFormatDetector::CannotDetect)
        name = "yyyy-mm-dd hh24:mi:ss";
    return TranslateDateFormat(name);
}

std::string TDateFormatParser::DetectColumnDateFormat(const TSampleRows& rows, size_t column) {
    if (rows.empty() || rows[0].size() <= column)
        return "CANNOT DETECT";
    ClearTranslationCaches();
    std::vector<std::string_view> values;
    std::string answer;
    for (const auto& row : rows) {
        if (column >= row.size() || row[column].empty())
            continue;
        values.push_back(row[column]);
        answer = FDetector.DetectDateFormat(row[column]);
    }
    if (values.empty())
        return "CANNOT DETECT";
    // The last value decides, unless its format leaves out another value of the sample that
    // one single format covers: 01/02/2020 followed by 13/02/2020 is a day-first column.
    auto fitsAll = [&](const TDateFormatEntry& entry) {
        for (std::string_view v : values) {
            if (!TDateFormatDetector::MatchesPrepared(v, entry))
                return false;
        }
        return true;
    };
    const TDateFormatEntry* last = TDateFormatDetector::Find(answer);
    if (last && !fitsAll(*last)) {
        for (const TDateFormatEntry& e : TDateFormatDetector::Catalogue()) {
            if (!IsExcelFormat(e.Name) && fitsAll(e))
                return e.Name;
        }
    }
    return answer;
}

std::string TDateFormatParser::FileColumnDateFormat(const TSampleRows& rows, size_t column) {
    const std::string format = DetectColumnDateFormat(rows, column);
    if (UpperCase(format) == "CANNOT DETECT" || Contains(UpperCase(format), "EXCEL") ||
        format == "yyyymm")
        return {};
    return TranslateDateFormat(format);
}

const std::vector<std::string>& TDateFormatParser::DateFormatList() {
    EnsureTables();
    return FFormatList;
}

TDateTime TDateFormatParser::ParseDateByFormat(std::string_view text, std::string_view format) {
    const TDateFormatEntry* entry = TDateFormatDetector::Find(format);
    if (!entry) {
        EnsureTables();
        auto it = FBackMap.find(UpperCase(format));
        if (it != FBackMap.end())
            entry = TDateFormatDetector::Find(it->second);
    }
    if (entry && entry->Name == "ISODate" && TDateFormatDetector::MatchesPrepared(text, *entry)) {
        const std::string value(text);
        // The wrapped text is an ISO time stamp of its own.
        const std::string inner = UnwrapIsoDate(value, entry->Name);
        const std::string name = FDetector.DetectDateFormat(inner);
        if (name == entry->Name || name == TDateFormatDetector::CannotDetect)
            return TDateTime{};
        return ParseDateByFormat(inner, name);
    }
    if (!entry || !entry->Regex.Matches(text))
        return TDateTime{};
    const std::string value(text);
    if (IsExcelFormat(entry->Name))
        return SerialOf(value);
    TDateParts parts = *TDateFormatDetector::ReadParts(text, *entry, FTranslator);
    const int year = ToInt(parts.Year, 1900);
    const int month = ToInt(parts.Month, 1);
    const int day = ToInt(parts.Day, 1);
    int hour = ToInt(parts.Hour, 0);
    const std::string upper = UpperCase(text);
    if (Contains(upper, "PM") && hour < 12)
        hour += 12;
    else if (Contains(entry->Name, "AM") && Contains(upper, "AM") && hour == 12)
        hour = 0; // 12:30 AM is half past midnight
    try {
        return EncodeDateTime(year, month, day, hour, ToInt(parts.Minute, 0),
                              ToInt(parts.Second, 0), FractionMs(parts.Fraction));
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("'" + value + "' is not a valid date for the format " +
                                 entry->Name + ": " + e.what());
    }
}

std::string TDateFormatParser::ActualFormat(std::string_view value, std::string_view format) {
    if (LowerCase(format) == DetectPerRecord)
        return FDetector.DetectDateFormat(value);
    auto it = FBackMap.find(UpperCase(format));
    return it != FBackMap.end() ? it->second : std::string(format);
}

std::string TDateFormatParser::ExcelValue(const std::string& value) const {
    const double serial = ReadSerial(value);
    const TDateTime dt = SerialOf(value);
    // The literal goes into SQL: its separators are fixed, whatever the regional ones are.
    const TFormatSettings iso = TFormatSettings::CLocale();
    if (serial < 1)
        return FormatDateTime("hh:nn:ss", dt, iso);
    const std::string& sep = FormatSettings().DecimalSeparator;
    if (Contains(value, ".") || (!sep.empty() && Contains(value, sep)))
        return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt, iso);
    return FormatDateTime("yyyy-mm-dd", dt, iso);
}

std::string TDateFormatParser::NormalizeDateValue(std::string_view value, std::string_view format) {
    if (value.empty())
        return {};
    if (Contains(value, "'") || Contains(value, "\\"))
        throw std::runtime_error("'" + std::string(value) + "' is not a valid date");
    EnsureTables();
    const std::string actual = ActualFormat(value, format);
    std::string v(value);
    if (FRewriteFormats.count(UpperCase(actual)))
        v = RewriteValue(v, actual);
    else if (IsExcelFormat(actual))
        v = ExcelValue(v);
    return CleanValue(v, actual);
}

void TDateFormatParser::ClearTranslationCaches() {
    FMonthCache.clear();
    FAmPmCache.clear();
}

std::string TDateFormatParser::TranslateMonthNames(const std::string& value,
                                                   const std::string& actual) {
    const std::string key = UpperCase(actual);
    if (!FMonthCache.count(key)) {
        if (!Contains(key, "MON") || !FTranslator.ContainsMonthName(value))
            return value;
        FMonthCache.insert(key);
    }
    return FTranslator.TranslateMonthNames(value);
}

std::string TDateFormatParser::TranslateAmPm(const std::string& value, const std::string& actual) {
    const std::string key = UpperCase(actual);
    if (!FAmPmCache.count(key)) {
        if (!Contains(actual, "AM") || !FTranslator.ContainsAmPm(value))
            return value;
        FAmPmCache.insert(key);
    }
    return FTranslator.TranslateAmPm(value);
}

std::string TDateFormatParser::UnwrapIsoDate(const std::string& value, const std::string& actual) {
    if (!Contains(actual, "ISODate"))
        return value;
    const size_t open = value.find("ISODate(\"");
    if (open == std::string::npos)
        return {};
    const size_t from = open + 9;
    const size_t close = value.find("\")", from);
    if (close == std::string::npos)
        return {};
    return value.substr(from, close - from);
}

std::string TDateFormatParser::RemoveTimeZone(const std::string& value, const std::string& actual) {
    if (!Contains(actual, "TZR") && !Contains(actual, "ISODate"))
        return value;
    std::string v = value;
    // Only a zone is removed: signed, or standing after a blank or GMT/UTC. Digits glued to
    // the seconds or the fraction ("10:30:00", ".123456") are the time itself.
    if (std::optional<TRegexMatch> m = TimeZoneRegex().Search(v)) {
        const std::string zone(m->Group(0));
        const size_t at = m->Position();
        const std::string_view before = std::string_view(v).substr(0, at);
        if (zone[0] == '+' || zone[0] == '-' || zone[0] == '|' || at == 0 ||
            std::isspace(static_cast<unsigned char>(v[at - 1])) || EndsWith(before, "GMT") ||
            EndsWith(before, "UTC"))
            v = ReplaceFirst(v, zone, "");
    }
    if (EndsWith(v, "GMT"))
        v = std::string(Before(v, "GMT"));
    if (EndsWith(v, "UTC"))
        v = std::string(Before(v, "UTC"));
    return v;
}

std::string TDateFormatParser::RemoveTrailingZ(const std::string& value) {
    return EndsWith(value, "Z") ? value.substr(0, value.size() - 1) : value;
}

std::string TDateFormatParser::RemoveFraction(const std::string& value, const std::string& actual) {
    if (!Contains(actual, "f") && !Contains(actual, "ISODate"))
        return value;
    if (std::optional<TRegexMatch> m = FractionRegex().Search(value))
        return ReplaceFirst(value, std::string(m->Group(1)), "");
    return value;
}

std::string TDateFormatParser::ReplaceTSeparator(const std::string& value) {
    return ReplaceFirst(value, "T", " ");
}

std::string TDateFormatParser::RemoveDayName(const std::string& value, const std::string& actual) {
    if (!Contains(actual, "dy"))
        return value;
    return TrimWhiteSpace(After(value, Contains(actual, "dy,") ? "," : " "));
}

std::string TDateFormatParser::MonthNamesToNumbers(const std::string& value,
                                                   const std::string& actual) const {
    if (!Contains(UpperCase(actual), "MON"))
        return value;
    return FTranslator.MonthNamesToNumbers(value);
}

std::string TDateFormatParser::ReplaceFractionLetters(std::string_view text,
                                                      std::string (*by)(int)) {
    static const std::vector<TRegex> runs = [] {
        std::vector<TRegex> list;
        for (int n = 12; n >= 1; --n)
            list.emplace_back("(f{" + std::to_string(n) + "})");
        return list;
    }();
    std::string result(text);
    for (int n = 12; n >= 1; --n) {
        const TRegex& run = runs[static_cast<size_t>(12 - n)];
        if (run.Matches(result))
            result = run.ReplaceAll(result, by(n));
    }
    return result;
}

std::string TDateFormatParser::DatePart(std::string_view value) {
    return std::string(Before(value, " "));
}

std::string TDateFormatParser::TimePart(std::string_view value) {
    return std::string(After(value, " "));
}

std::string TDateFormatParser::PrepareFieldFormat(std::string_view format) const {
    if (Contains(UpperCase(format), "ISODATE"))
        return TranslateDateFormat("yyyy-mm-ddThh24:mi:ss.fffTZR");
    return TranslateDateFormat(format);
}

std::string TDateFormatParser::KnownDateFormat(TFieldType type) {
    if (type == ftDate)
        return "yyyy-mm-dd";
    if (type == ftTime)
        return "hh24:mi:ss";
    return "yyyy-mm-dd hh24:mi:ss";
}

std::string TDateFormatParser::KnownDialectDateFormat(TFieldType type) const {
    return TranslateDateFormat(KnownDateFormat(type));
}

std::string TDateFormatParser::CanonicalDateText(std::string_view value, TFieldType type) {
    const TDateTime dt = ReadRegionalDateTime(value, type);
    const TFormatSettings iso = TFormatSettings::CLocale();
    if (type == ftDate)
        return FormatDateTime("yyyy-mm-dd", dt, iso);
    if (type == ftTime)
        return FormatDateTime("hh:nn:ss", dt, iso);
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", dt, iso);
}

std::pair<std::string, std::string> TDateFormatParser::SplitFraction(const std::string& value) {
    std::size_t start = value.size();
    while (start > 0 && value[start - 1] >= '0' && value[start - 1] <= '9')
        --start;
    const std::size_t digits = value.size() - start;
    if (digits == 0 || digits > 9 || start < 2 ||
        (value[start - 1] != '.' && value[start - 1] != ',') || value.find(' ') >= start - 1)
        return {value, {}};
    return {value.substr(0, start - 1), value.substr(start)};
}

std::string TDateFormatParser::NormalizeKnownDateValue(std::string_view value, TFieldType type) {
    if (value.empty())
        return {};
    return NormalizeDateValue(CanonicalDateText(value, type), KnownDialectDateFormat(type));
}

} // namespace tabulex
