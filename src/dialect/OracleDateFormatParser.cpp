/*
 * Translates detected date formats into Oracle format models and reshapes values to fit them.
 * TranslateDateFormat rewrites zone, fraction and literal-T parts. FieldTypeDateFormat wraps a
 * format in conversion calls when the field type cannot hold what the format carries. RewriteValue
 * trims seven-digit fractions to six, and CleanValue translates AM/PM and month names and unwraps
 * ISO dates.
 */
#include "dialect/OracleDateFormatParser.h"

#include "dialect/DateZone.h"
#include "format/TextRoutines.h"
#include "platform/Strings.h"

namespace tabulex {

using namespace formattext;

namespace {

// n fraction letters become FFn: six gives "FF6".
std::string FractionModel(int n) {
    return "FF" + std::to_string(n);
}

// The format text stands between apostrophes inside the expression: an apostrophe of a
// typed format must not end that string.
std::string Quoted(std::string_view format) {
    return "'" + ReplaceAll(format, "'", "''") + "'";
}

std::string Reformatted(std::string_view outer, std::string_view inner, std::string_view format,
                        std::string_view model) {
    // With TO_DATE, TO_TIMESTAMP and a model M this yields
    // TO_DATE(to_char(TO_TIMESTAMP(ParamName,'f'),'M'),'M'). The value is parsed with the full
    // format and read back through M.
    return std::string(outer) + "(to_char(" + std::string(inner) + "(ParamName," + Quoted(format) +
           ")," + Quoted(model) + ")," + Quoted(model) + ")";
}

} // namespace

std::string TOracleDateFormatParser::TranslateDateFormat(std::string_view format) const {
    // "TZ" and "Time" are lowered before T is quoted, so their T is left alone; UpperCase at the
    // end restores them.
    std::string f = ReplaceAll(format, "TZR", "TZH:TZM");
    f = ReplaceFractionLetters(f, FractionModel);
    f = ReplaceAll(ReplaceAll(f, "TZ", "tz"), "Time", "time");
    // The "CANNOT DETECT" marker is left without quoted T's.
    if (format != "CANNOT DETECT")
        f = ReplaceAll(f, "T", "\"T\"");
    // A T that was already quoted ends up doubly quoted, and this folds it back to one "T".
    f = ReplaceAll(f, "\"\"T\"\"", "\"T\"");
    // A trailing Z is a literal letter in the value, so it is quoted.
    if (EndsWith(f, "Z"))
        f = ReplaceAll(f, "Z", "\"Z\"");
    return UpperCase(f);
}

std::string TOracleDateFormatParser::FieldTypeDateFormat(std::string_view format,
                                                         TFieldType type) const {
    std::string f =
        Contains(UpperCase(format), "EXCEL") ? std::string(format) : PrepareFieldFormat(format);
    f = ReplaceExcelFormatNames(f);
    if (!Contains(f, "TZH:TZM")) {
        // A fraction with a non-timestamp type is read through TO_TIMESTAMP and then taken to
        // TO_DATE at whole seconds.
        if (Contains(f, "FF") && type != ftTimeStamp)
            return Reformatted("TO_DATE", "TO_TIMESTAMP", f, "YYYY-MM-DD HH24:MI:SS");
        return f;
    }
    // Only an offset timestamp keeps the zone model; other types convert through TO_TIMESTAMP_TZ
    // to a zoneless value.
    if (type == ftTimeStampOffset)
        return f;
    if (type == ftTimeStamp)
        return Reformatted("TO_TIMESTAMP", "TO_TIMESTAMP_TZ", f, "YYYY-MM-DD HH24:MI:SS.FF6");
    return Reformatted("TO_DATE", "TO_TIMESTAMP_TZ", f, "YYYY-MM-DD HH24:MI:SS");
}

std::vector<std::string> TOracleDateFormatParser::RewriteFormats() const {
    return {"yyyy-mm-dd hh24:mi:ss.fffffff", "yyyy-mm-dd hh24:mi:ss.fffffff TZR"};
}

std::string TOracleDateFormatParser::RewriteValue(const std::string& v, const std::string& a) {
    if (a == "yyyy-mm-dd hh24:mi:ss.fffffff")
        return v.empty() ? v : v.substr(0, v.size() - 1);
    if (a == "yyyy-mm-dd hh24:mi:ss.fffffff TZR") {
        // "2020-03-05 14:30:00.1234567 +01:00" gives "2020-03-05 14:30:00.123456 +01:00": the
        // fraction is cut to six digits and the text after its first space is kept. A value
        // without a point is unchanged.
        const size_t point = v.find('.');
        if (point == std::string::npos)
            return v;
        const std::string after = v.substr(point + 1);
        return v.substr(0, point) + "." + after.substr(0, 6) + " " +
               std::string(formattext::After(after, " "));
    }
    return v;
}

std::string TOracleDateFormatParser::CleanValue(const std::string& value, const std::string& a) {
    // AM/PM is translated first, then month names, then the ISO date is unwrapped.
    std::string v = TranslateAmPm(value, a);
    v = TranslateMonthNames(v, a);
    return UnwrapIsoDate(v, a);
}

} // namespace tabulex
