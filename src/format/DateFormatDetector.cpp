#include "format/DateFormatDetector.h"

#include "format/DateLocaleTranslator.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

#include <map>
#include <stdexcept>

namespace tabulex {

namespace {

using namespace formattext;

struct TBlockInfo {
    const char* Name;
    TDateBlock Block;
    const char* Text;
};

// The texts are used character for character. F1 and F2 are the one- and two-digit fraction
// groups: their texts equal those of other groups, but a fraction is read as a fraction, never
// as a year.
constexpr TBlockInfo Blocks[] = {
    {"YEAR_4", TDateBlock::Year4, R"((\d{4}))"},
    {"YEAR_2", TDateBlock::Year2, R"((\d{2}))"},
    {"MONTH_D", TDateBlock::MonthD, R"((1[0-2]|0?[0-9]))"},
    {"MONTH_D_2", TDateBlock::MonthD2, R"((1[0-2]|0[0-9]))"},
    {"MONTH_W", TDateBlock::MonthW, R"(([^\d\s\-\\]*))"},
    {"DAY", TDateBlock::Day, R"(([1|2][0-9]|3[0-1]|0?[0-9]))"},
    {"DAY_2", TDateBlock::Day2, R"(([1|2][0-9]|3[0-1]|0[0-9]))"},
    {"HOUR", TDateBlock::Hour, R"((2[0-4]|1[0-9]|0?[0-9]))"},
    {"MINUTE", TDateBlock::Minute, R"(([0-5]?[0-9]))"},
    {"SECOND", TDateBlock::Second, R"((0?[0-9]|[1-5][0-9]))"},
    {"F1", TDateBlock::F1, R"((\d))"},
    {"F2", TDateBlock::F2, R"((\d{2}))"},
    {"F3", TDateBlock::F3, R"((\d{3}))"},
    {"F6", TDateBlock::F6, R"((\d{6}))"},
    {"F7", TDateBlock::F7, R"((\d{7}))"},
    {"F9", TDateBlock::F9, R"((\d{9}))"},
};

struct TEntrySource {
    const char* Name;
    const char* Template;
};

// {NAME} stands for the text of the block NAME; everything else is pattern text as written.
constexpr TEntrySource Sources[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR",
     R"(^{DAY}/{MONTH_W}/{YEAR_4}:{HOUR}:{MINUTE}:{SECOND}\s+[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"mon dd yyyy hh:miAM", R"(^{MONTH_W}\s+{DAY}\s+{YEAR_4}\s+{HOUR}:{MINUTE}([^\d\s]*)$)"},
    {"mm/dd/yyyy", R"(^{MONTH_D}/{DAY}/{YEAR_4}$)"},
    {"yyyy.mm.dd", R"(^{YEAR_4}\.{MONTH_D}\.{DAY}$)"},
    {"dd/mm/yyyy", R"(^{DAY}/{MONTH_D}/{YEAR_4}$)"},
    {"dd.mm.yyyy", R"(^{DAY}\.{MONTH_D}\.{YEAR_4}$)"},
    {"dd-mm-yyyy", R"(^{DAY}-{MONTH_D}-{YEAR_4}$)"},
    {"dd mon yyyy", R"(^{DAY}\s+{MONTH_W}\s+{YEAR_4}$)"},
    {"mon dd, yyyy", R"(^{MONTH_W}\s+{DAY},\s+{YEAR_4}$)"},
    {"hh24:mi:ss", R"(^{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mon dd yyyy hh:mi:ss:fffAM",
     R"(^{MONTH_W}\s+{DAY}\s+{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}:{F3}([^\d\s]*)$)"},
    {"mm-dd-yyyy", R"(^{MONTH_D}-{DAY}-{YEAR_4}$)"},
    {"yyyy/mm/dd", R"(^{YEAR_4}/{MONTH_D}/{DAY}$)"},
    {"yyyymmdd", R"(^(19|20){YEAR_2}{MONTH_D_2}{DAY_2}$)"},
    {"yyyymmddhh24miss", R"(^{YEAR_4}{MONTH_D_2}{DAY_2}{HOUR}{MINUTE}{SECOND}$)"},
    {"dd mon yyyy hh24:mi:ss:fff",
     R"(^{DAY}\s+{MONTH_W}\s+{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}:{F3}$)"},
    {"hh24:mi:ss:fff", R"(^{HOUR}:{MINUTE}:{SECOND}:{F3}$)"},
    {"hh24:mi:ss AM", R"(^{HOUR}:{MINUTE}:{SECOND}\s+([^\d\s]*)$)"},
    {"yyyy-mm-dd hh24:mi:ss", R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd hh24:mi", R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}$)"},
    {"yyyymmdd hh24:mi:ss", R"(^{YEAR_4}{MONTH_D_2}{DAY_2}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd hh24:mi:ss.f", R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F1}$)"},
    {"yyyy-mm-dd hh24:mi:ss.ff", R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F2}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fff", R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F3}$)"},
    {"yyyy-mm-ddThh24:mi:ss.fff", R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F3}$)"},
    {"yyyy.mm.dd hh24:mi:ss.fff", R"(^{YEAR_4}.{MONTH_D}.{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F3}$)"},
    {"yyyy mm dd hh24:mi:ss", R"(^{YEAR_4}\s+{MONTH_D}\s+{DAY}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mm/dd/yy", R"(^{MONTH_D}/{DAY}/{YEAR_2}$)"},
    {"yy.mm.dd", R"(^{YEAR_2}\.{MONTH_D}\.{DAY}$)"},
    {"dd/mm/yy", R"(^{DAY}/{MONTH_D}/{YEAR_2}$)"},
    {"dd.mm.yy", R"(^{DAY}\.{MONTH_D}\.{YEAR_2}$)"},
    {"dd-mm-yy", R"(^{DAY}-{MONTH_D}-{YEAR_2}$)"},
    {"dd mon yy", R"(^{DAY}\s+{MONTH_W}\s+{YEAR_2}$)"},
    {"mon dd, yy", R"(^{MONTH_W}\s+{DAY},\s+{YEAR_2}$)"},
    {"mm-dd-yy", R"(^{MONTH_D}-{DAY}-{YEAR_2}$)"},
    {"yy/mm/dd", R"(^{YEAR_2}/{MONTH_D}/{DAY}$)"},
    {"yymmdd", R"(^{YEAR_2}{MONTH_D_2}{DAY_2}$)"},
    {"yyyymm", R"(^{YEAR_4}{MONTH_D_2}$)"},
    {"yyyy-mm", R"(^{YEAR_4}-{MONTH_D_2}$)"},
    {"mm/dd/yy hh:mi:ss AM",
     R"(^{MONTH_D}/{DAY}/{YEAR_2}\s+{HOUR}:{MINUTE}:{SECOND}\s+([^\d\s]*)$)"},
    {"yyyy-mm-dd", R"(^{YEAR_4}-{MONTH_D}-{DAY}$)"},
    {"dd/mm/yyyy hh24:mi:ss", R"(^{DAY}/{MONTH_D}/{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mm.dd.yyyy hh24.mi.ss", R"(^{MONTH_D}\.{DAY}\.{YEAR_4}\s+{HOUR}\.{MINUTE}\.{SECOND}$)"},
    {"yyyy/mm/dd hh24:mi", R"(^{YEAR_4}/{MONTH_D}/{DAY}\s+{HOUR}:{MINUTE}$)"},
    {"dd/mm/yyyy hh24:mi", R"(^{DAY}/{MONTH_D}/{YEAR_4}\s+{HOUR}:{MINUTE}$)"},
    {"dd-mon-yy", R"(^{DAY}-{MONTH_W}-{YEAR_2}$)"},
    {"yyyy/mm/dd AM hh:mi:ss",
     R"(^{YEAR_4}/{MONTH_D}/{DAY}\s+([^\d\s]*)\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd AM hh:mi:ss",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+([^\d\s]*)\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}-{HOUR}\.{MINUTE}\.{SECOND}\.{F6}$)"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F6}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F7}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F9}$)"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F7}\s+[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\.{F6}[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"dy, dd mon yyyy", R"(^\w{3},\s+{DAY}\s+{MONTH_W}\s+{YEAR_4}$)"},
    {"dy, dd mon yyyy hh24:mi:ss TZR",
     R"(^\w{3},\s+{DAY}\s+{MONTH_W}\s+{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}\s+[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR",
     R"(^\w{3}\s+{MONTH_W}\s+{DAY}\s+{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}\s+(GMT)[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"dy mon dd hh24:mi:ss TZR yyyy",
     R"(^\w{3}\s+{MONTH_W}\s+{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\s+[+|-]?{HOUR}:?{MINUTE}?\s+{YEAR_4}$)"},
    {"ISODate", R"(^ISODATE)"},
    {"yyyy-mm-dd hh24:mi:ssTZR",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"yyyy-mm-dd hh24:mi:ssZ", R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}Z$)"},
    {"yyyy-mm-ddThh24:mi:ssZ", R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}Z$)"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F3}Z$)"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F6}Z$)"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F6}$)"},
    {"yyyy-mm-ddThh24:mi:ss", R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy-mm-ddThh24:mi:ssTZR",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}T{HOUR}:{MINUTE}:{SECOND}\.{F3}[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"dd.mm.yyyy.", R"(^{DAY}\.{MONTH_D}\.{YEAR_4}\.$)"},
    {"dd.mm.yyyy. hh24:mi:ss", R"(^{DAY}\.{MONTH_D}\.{YEAR_4}\.\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"dd.mm.yyyy hh24:mi:ss", R"(^{DAY}\.{MONTH_D}\.{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy/mm/dd hh24:mi:ss", R"(^{YEAR_4}/{MONTH_D}/{DAY}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"mm/dd/yy hh24:mi:ss", R"(^{MONTH_D}/{DAY}/{YEAR_2}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"dd-mm-yy hh24:mi", R"(^{YEAR_2}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}$)"},
    {"mm/dd/yyyy hh:mi:ss AM",
     R"(^{MONTH_D}/{DAY}/{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}\s+([^\d\s]*)$)"},
    {"dd/mm/yyyy hh:mi:ss AM",
     R"(^{DAY}/{MONTH_D}/{YEAR_4}\s+{HOUR}:{MINUTE}:{SECOND}\s+([^\d\s]*)$)"},
    {"mm/dd/yy hh:mi AM", R"(^{MONTH_D}/{DAY}/{YEAR_2}\s+{HOUR}:{MINUTE}\s+([^\d\s]*)$)"},
    {"dd/mm/yyyy hh24.mi", R"(^{DAY}/{MONTH_D}/{YEAR_4}\s+{HOUR}\.{MINUTE}$)"},
    {"yyyy_mm_dd_hh24:mi:ss", R"(^{YEAR_4}_{MONTH_D}_{DAY}_{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy_mm_dd hh24:mi:ss", R"(^{YEAR_4}_{MONTH_D}_{DAY}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy_mm_dd hh24_mi_ss", R"(^{YEAR_4}_{MONTH_D}_{DAY}\s+{HOUR}_{MINUTE}_{SECOND}$)"},
    {"yyyy:mm:dd", R"(^{YEAR_4}:{MONTH_D}:{DAY}$)"},
    {"yyyy:mm:dd hh24:mi:ss", R"(^{YEAR_4}:{MONTH_D}:{DAY}\s+{HOUR}:{MINUTE}:{SECOND}$)"},
    {"yyyy:mm:dd hh24:mi:ssTZR",
     R"(^{YEAR_4}:{MONTH_D}:{DAY}\s+{HOUR}:{MINUTE}:{SECOND}[+|-]?{HOUR}:?{MINUTE}?$)"},
    {"yyyy-mm-dd hh24:mi:ss UTC",
     R"(^{YEAR_4}-{MONTH_D}-{DAY}\s+{HOUR}:{MINUTE}:{SECOND}\s+(UTC)$)"},
    {"Excel Time", R"(^0\.(\d*)$)"},
    {"Excel Date", R"(^(\d{1,5})$)"},
    {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)"},
};

// Expands the block names and notes the block of every capture group, in order.
TDateFormatEntry BuildEntry(const TEntrySource& source) {
    std::string pattern;
    std::vector<TDateBlock> groups;
    std::string_view t = source.Template;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '{' && i + 1 < t.size() && t[i + 1] >= 'A' && t[i + 1] <= 'Z') {
            size_t close = t.find('}', i);
            std::string_view name = t.substr(i + 1, close - i - 1);
            const TBlockInfo* info = nullptr;
            for (const TBlockInfo& b : Blocks) {
                if (name == b.Name)
                    info = &b;
            }
            if (!info)
                throw std::logic_error("Unknown date block " + std::string(name));
            pattern += info->Text;
            groups.push_back(info->Block);
            i = close;
        } else {
            if (t[i] == '(' && (i == 0 || t[i - 1] != '\\'))
                groups.push_back(TDateBlock::None);
            pattern += t[i];
        }
    }
    TRegex regex(pattern);
    if (regex.CaptureCount() != groups.size())
        throw std::logic_error("Date pattern groups disagree: " + pattern);
    return {source.Name, pattern, std::move(groups), std::move(regex)};
}

std::string Prepare(std::string_view text) {
    std::string s = UpperCase(TrimWhiteSpace(text));
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'')
        s = s.substr(1, s.size() - 2);
    return s;
}

} // namespace

std::string_view DateBlockText(TDateBlock block) {
    for (const TBlockInfo& b : Blocks) {
        if (b.Block == block)
            return b.Text;
    }
    return {};
}

bool IsFractionBlock(TDateBlock block) {
    return block == TDateBlock::F1 || block == TDateBlock::F2 || block == TDateBlock::F3 ||
           block == TDateBlock::F6 || block == TDateBlock::F7 || block == TDateBlock::F9;
}

const std::vector<TDateFormatEntry>& TDateFormatDetector::Catalogue() {
    static const std::vector<TDateFormatEntry> catalogue = [] {
        std::vector<TDateFormatEntry> entries;
        entries.reserve(std::size(Sources));
        for (const TEntrySource& source : Sources)
            entries.push_back(BuildEntry(source));
        return entries;
    }();
    return catalogue;
}

const TDateFormatEntry* TDateFormatDetector::Find(std::string_view name) {
    static const std::map<std::string, const TDateFormatEntry*> byName = [] {
        std::map<std::string, const TDateFormatEntry*> map;
        for (const TDateFormatEntry& e : Catalogue())
            map.emplace(UpperCase(e.Name), &e);
        return map;
    }();
    auto it = byName.find(UpperCase(name));
    return it == byName.end() ? nullptr : it->second;
}

bool TDateFormatDetector::MatchesPrepared(std::string_view text, const TDateFormatEntry& entry) {
    return entry.Regex.Matches(Prepare(text));
}

std::string TDateFormatDetector::DetectDateFormat(std::string_view text) const {
    const std::string s = Prepare(text);
    for (const TDateFormatEntry& e : Catalogue()) {
        if (e.Regex.Matches(s))
            return e.Name;
    }
    for (const char* name : {"Excel DateTime", "Excel Date", "Excel Time"}) {
        if (Find(name)->Regex.Matches(text))
            return name;
    }
    return std::string(CannotDetect);
}

std::optional<TDateParts> TDateFormatDetector::ReadParts(std::string_view text,
                                                         const TDateFormatEntry& entry,
                                                         const TDateLocaleTranslator& translator) {
    std::optional<TRegexMatch> m = entry.Regex.Search(text);
    if (!m)
        return std::nullopt;
    TDateParts parts;
    for (size_t g = 0; g < entry.Groups.size() && g + 1 < m->Count(); ++g) {
        const std::string piece = TrimWhiteSpace(m->Group(g + 1));
        switch (entry.Groups[g]) {
        case TDateBlock::Year4:
            parts.Year = piece;
            break;
        case TDateBlock::Year2:
            parts.Year = "20" + piece;
            break;
        case TDateBlock::MonthD:
        case TDateBlock::MonthD2:
            parts.Month = piece;
            break;
        case TDateBlock::MonthW: {
            const int month = translator.MonthNumber(piece);
            parts.Month = month ? std::to_string(month)
                                : TrimWhiteSpace(translator.MonthNamesToNumbers(piece));
            break;
        }
        case TDateBlock::Day:
        case TDateBlock::Day2:
            parts.Day = piece;
            break;
        case TDateBlock::Hour:
            if (parts.Hour.empty())
                parts.Hour = piece;
            break;
        case TDateBlock::Minute:
            if (parts.Minute.empty())
                parts.Minute = piece;
            break;
        case TDateBlock::Second:
            parts.Second = piece;
            break;
        case TDateBlock::None:
            break;
        default:
            parts.Fraction = piece;
            break;
        }
    }
    return parts;
}

} // namespace tabulex
