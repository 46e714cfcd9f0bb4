/*
 * Turns the date values of the JSON writer into ISO 8601 stamps. Resolve maps a column-map format
 * name to a catalogue entry or to per-value detection. IsoText and KnownIsoText choose an entry
 * and both end in Read, which matches the entry's pattern, parses with the shared parser, formats
 * the date, time and fraction, and adds a zone suffix chosen from the format name. An ISODate(...)
 * wrapper is unwrapped once and its inner text is detected anew.
 */
#include "writer/json/JsonDateText.h"

#include "platform/Strings.h"

#include <algorithm>
#include <cstdio>

namespace tabulex {

namespace {

//! The text inside ISODate("..."): the part between the brackets without one pair of quotes.
std::string_view UnwrapIsoDate(std::string_view value) {
    // The first "(" and the last ")" are used, so brackets inside the text are kept; a missing or
    // reversed pair gives an empty text, which Read rejects.
    std::size_t open = value.find('('), close = value.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    std::string_view inner = Trim(value.substr(open + 1, close - open - 1));
    // Only one pair of matching quotes is removed: "'x'" gives x, but "'x\"" stays as it is.
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') &&
        inner.back() == inner.front())
        inner = inner.substr(1, inner.size() - 2);
    return inner;
}

//! The zone offset at the end of a value (or before a final year), as "+hh:mm"; empty when
//! the value carries no signed offset after its time.
std::string OffsetText(std::string_view value) {
    // A sign, one or two hour digits, an optional colon, two optional minute digits, then an
    // optional four-digit year at the very end; compiled once.
    static const TRegex offset(R"(([+-])(\d{1,2}):?(\d{2})?(?:\s+\d{4})?$)");
    std::optional<TRegexMatch> m = offset.Search(value);
    std::size_t time = value.find(':');
    // The offset must lie after the first colon, that is after the time: "2020-03-03" has no
    // colon, so its "-03" is not taken as a zone.
    if (!m || time == std::string_view::npos || m->Position() < time)
        return {};
    int hour = std::stoi(std::string(m->Group(2)));
    int minute = m->IsSet(3) ? std::stoi(std::string(m->Group(3))) : 0;
    // For "14:05:09 +5" this gives "+05:00"; an offset like "+25" gives no suffix at all.
    if (hour > 23 || minute > 59)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%c%02d:%02d", m->Group(1)[0], hour, minute);
    return text;
}

std::string ZoneSuffix(const std::string& formatName, std::string_view value) {
    std::string upper = UpperCase(formatName);
    // The UTC test runs first, so a name holding both "UTC" and "TZR" gets "Z" whatever offset the
    // value carries.
    if (upper.ends_with("Z") || upper.find("UTC") != std::string::npos)
        return "Z";
    if (upper.find("TZR") != std::string::npos)
        return OffsetText(value);
    return {};
}

bool AllDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // An empty text is not all digits, so an empty fraction falls back to milliseconds.
    return !text.empty();
}

} // namespace

TJsonDateReader::TJsonDateReader() : FParser(std::make_unique<TDateFormatParser>()) {}

TJsonDateReader::~TJsonDateReader() = default;

TJsonDateFormat TJsonDateReader::Resolve(std::string_view format) const {
    format = Trim(format);
    // An empty result has no entry and is not per value, so IsDate is false and the values are
    // written as they are.
    if (format.empty() || SameText(format, "Not A Date"))
        return {};
    if (SameText(format, TDateFormatParser::AutoDetect) ||
        SameText(format, TDateFormatParser::DetectPerRecord))
        return {nullptr, true};
    // An exact catalogue name wins; otherwise the first entry whose translated form matches the
    // given name is used.
    if (const TDateFormatEntry* entry = TDateFormatDetector::Find(format))
        return {entry, false};
    for (const TDateFormatEntry& entry : TDateFormatDetector::Catalogue())
        if (SameText(FParser->TranslateDateFormat(entry.Name), format))
            return {&entry, false};
    return {};
}

std::optional<std::string> TJsonDateReader::IsoText(std::string_view value,
                                                    const TJsonDateFormat& format) {
    value = Trim(value);
    if (value.empty())
        return std::nullopt;
    const TDateFormatEntry* entry = format.Entry;
    // Each value is detected on its own; when detection finds no catalogue entry, Find gives none
    // and Read returns nothing.
    if (format.PerValue)
        entry = TDateFormatDetector::Find(FDetector.DetectDateFormat(value));
    // Depth 0 allows one ISODate wrapper to be unwrapped.
    return Read(value, entry, 0);
}

std::optional<std::string> TJsonDateReader::KnownIsoText(std::string_view value, TFieldType type) {
    value = Trim(value);
    if (value.empty())
        return std::nullopt;
    auto [moment, fraction] = TDateFormatParser::SplitFraction(std::string(value));
    // Only a timestamp keeps its fraction; for other types it is dropped and the whole value is
    // made canonical.
    if (type != ftTimeStamp)
        fraction.clear();
    const std::string canonical =
        TDateFormatParser::CanonicalDateText(fraction.empty() ? std::string(value) : moment, type);
    std::optional<std::string> stamp =
        Read(canonical, TDateFormatDetector::Find(TDateFormatParser::KnownDateFormat(type)), 0);
    if (stamp && !fraction.empty()) {
        // The fraction is padded to at least three digits and replaces everything after the
        // stamp's last "." (Read always writes one). With fraction "5", "…T14:05:09.000" becomes
        // "…T14:05:09.500"; "123456" stays whole.
        fraction.resize(std::max<std::size_t>(fraction.size(), 3), '0');
        stamp = stamp->substr(0, stamp->rfind('.') + 1) + fraction;
    }
    return stamp;
}

std::optional<std::string> TJsonDateReader::Read(std::string_view value,
                                                 const TDateFormatEntry* entry, int depth) {
    if (!entry)
        return std::nullopt;
    if (SameText(entry->Name, "ISODate")) {
        std::string_view inner = UnwrapIsoDate(value);
        // Depth above 0 stops a nested ISODate from being unwrapped again.
        if (depth > 0 || inner.empty())
            return std::nullopt;
        return Read(inner, TDateFormatDetector::Find(FDetector.DetectDateFormat(inner)), 1);
    }
    // Detection reads the text in capitals, so a lower-case "t" or "z" may have matched there.
    std::string text(value);
    if (!entry->Regex.Matches(text)) {
        text = UpperCase(value);
        if (!entry->Regex.Matches(text))
            return std::nullopt;
    }
    // Parsing uses the text that matched, which may be the upper-case form.
    TDateTime dt = FParser->ParseDateByFormat(text, entry->Name);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d", dt.Year, dt.Month, dt.Day,
                  dt.Hour, dt.Minute, dt.Second);
    std::string result = stamp;
    std::string fraction;
    // Only formats with "ffff" in their name are read again for a longer fraction.
    if (entry->Name.find("ffff") != std::string::npos) {
        if (auto parts = TDateFormatDetector::ReadParts(text, *entry, FTranslator))
            fraction = parts->Fraction;
    }
    // A fraction longer than three digits is kept whole; otherwise the parsed milliseconds are
    // written as three digits, so 5 ms gives ".005".
    if (fraction.size() > 3 && AllDigits(fraction)) {
        result += "." + fraction;
    } else {
        std::snprintf(stamp, sizeof stamp, ".%03d", dt.Millisecond);
        result += stamp;
    }
    // The suffix is read from the matched text, so a "TZR" offset is found whichever case matched.
    return result + ZoneSuffix(entry->Name, text);
}

} // namespace tabulex
