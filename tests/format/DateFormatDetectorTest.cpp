/*
 * Checks the date-format catalogue end to end: naming the format of one text, parsing text by a
 * format name into a TDateTime, translating regional month names and AM/PM designators, choosing a
 * format for a whole column, and building dialect parsers by database type through
 * NewDateFormatParser. The Samples table mirrors the catalogue index by index, so the detection
 * and parse tests both depend on its order and its size. Tests that compare parsed values install
 * the C locale through TScopedFormatSettings, so their results do not depend on the machine's
 * regional settings.
 */
#include "dialect/Dialects.h"
#include "format/DateFormatParser.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>
#include <set>

namespace tabulex {
namespace {

// Renders in one fixed layout with C-locale settings and milliseconds, e.g. "2020-01-15
// 10:30:00.120", so the expectations are plain string compares.
std::string Iso(const TDateTime& v) {
    return FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v, TFormatSettings::CLocale());
}

// One text of every catalogue format, detected as that format.
const std::pair<const char*, const char*> Samples[] = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", "15/Jan/2020:10:30:00 +0100"},
    {"mon dd yyyy hh:miAM", "Jan 15 2020 10:30AM"},
    {"mm/dd/yyyy", "01/15/2020"},
    {"yyyy.mm.dd", "2020.01.15"},
    {"dd/mm/yyyy", "15/01/2020"},
    {"dd.mm.yyyy", "15.01.2020"},
    {"dd-mm-yyyy", "15-01-2020"},
    {"dd mon yyyy", "15 Jan 2020"},
    {"mon dd, yyyy", "Jan 15, 2020"},
    {"hh24:mi:ss", "10:30:00"},
    {"mon dd yyyy hh:mi:ss:fffAM", "Jan 15 2020 10:30:00:123PM"},
    {"mm-dd-yyyy", "01-15-2020"},
    {"yyyy/mm/dd", "2020/01/15"},
    {"yyyymmdd", "20200115"},
    {"yyyymmddhh24miss", "20200115103000"},
    {"dd mon yyyy hh24:mi:ss:fff", "15 Jan 2020 10:30:00:123"},
    {"hh24:mi:ss:fff", "10:30:00:123"},
    {"hh24:mi:ss AM", "10:30:00 PM"},
    {"yyyy-mm-dd hh24:mi:ss", "2020-01-15 10:30:00"},
    {"yyyy-mm-dd hh24:mi", "2020-01-15 10:30"},
    {"yyyymmdd hh24:mi:ss", "20200115 10:30:00"},
    {"yyyy-mm-dd hh24:mi:ss.f", "2020-01-15 10:30:00.5"},
    {"yyyy-mm-dd hh24:mi:ss.ff", "2020-01-15 10:30:00.12"},
    {"yyyy-mm-dd hh24:mi:ss.fff", "2020-01-15 10:30:00.123"},
    {"yyyy-mm-ddThh24:mi:ss.fff", "2020-01-15T10:30:00.123"},
    {"yyyy.mm.dd hh24:mi:ss.fff", "2020.01.15 10:30:00.123"},
    {"yyyy mm dd hh24:mi:ss", "2020 01 15 10:30:00"},
    {"mm/dd/yy", "01/15/20"},
    {"yy.mm.dd", "20.01.15"},
    {"dd/mm/yy", "15/01/20"},
    {"dd.mm.yy", "15.01.45"},
    {"dd-mm-yy", "15-01-20"},
    {"dd mon yy", "15 Jan 20"},
    {"mon dd, yy", "Jan 15, 20"},
    {"mm-dd-yy", "01-15-20"},
    {"yy/mm/dd", "45/01/15"},
    {"yymmdd", "200115"},
    {"yyyymm", "202001"},
    {"yyyy-mm", "2020-01"},
    {"mm/dd/yy hh:mi:ss AM", "01/15/20 10:30:00 PM"},
    {"yyyy-mm-dd", "2020-01-15"},
    {"dd/mm/yyyy hh24:mi:ss", "15/01/2020 10:30:00"},
    {"mm.dd.yyyy hh24.mi.ss", "01.15.2020 10.30.00"},
    {"yyyy/mm/dd hh24:mi", "2020/01/15 10:30"},
    {"dd/mm/yyyy hh24:mi", "15/01/2020 10:30"},
    {"dd-mon-yy", "15-Jan-20"},
    {"yyyy/mm/dd AM hh:mi:ss", "2020/01/15 PM 03:30:00"},
    {"yyyy-mm-dd AM hh:mi:ss", "2020-01-15 PM 03:30:00"},
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", "2020-01-15-10.30.00.123456"},
    {"yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-15 10:30:00.123456"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff", "2020-01-15 10:30:00.1234567"},
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", "2020-01-15 10:30:00.123456789"},
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", "2020-01-15 10:30:00.1234567 +01:00"},
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", "2020-01-15 10:30:00.123456+01:00"},
    {"dy, dd mon yyyy", "Wed, 15 Jan 2020"},
    {"dy, dd mon yyyy hh24:mi:ss TZR", "Wed, 15 Jan 2020 10:30:00 +0000"},
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", "Wed Jan 15 2020 10:30:00 GMT+0100"},
    {"dy mon dd hh24:mi:ss TZR yyyy", "Wed Jan 15 10:30:00 +0000 2020"},
    {"ISODate", "ISODate(\"2020-01-15T10:30:00.000Z\")"},
    {"yyyy-mm-dd hh24:mi:ssTZR", "2020-01-15 10:30:00+01:00"},
    {"yyyy-mm-dd hh24:mi:ssZ", "2020-01-15 10:30:00Z"},
    {"yyyy-mm-ddThh24:mi:ssZ", "2020-01-15T10:30:00Z"},
    {"yyyy-mm-ddThh24:mi:ss.fffZ", "2020-01-15T10:30:00.123Z"},
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", "2020-01-15T10:30:00.123456Z"},
    {"yyyy-mm-ddThh24:mi:ss.ffffff", "2020-01-15T10:30:00.123456"},
    {"yyyy-mm-ddThh24:mi:ss", "2020-01-15T10:30:00"},
    {"yyyy-mm-ddThh24:mi:ssTZR", "2020-01-15T10:30:00+01:00"},
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", "2020-01-15T10:30:00.123+01:00"},
    {"dd.mm.yyyy.", "15.01.2020."},
    {"dd.mm.yyyy. hh24:mi:ss", "15.01.2020. 10:30:00"},
    {"dd.mm.yyyy hh24:mi:ss", "15.01.2020 10:30:00"},
    {"yyyy/mm/dd hh24:mi:ss", "2020/01/15 10:30:00"},
    {"mm/dd/yy hh24:mi:ss", "01/15/20 10:30:00"},
    {"dd-mm-yy hh24:mi", "20-01-15 10:30"},
    {"mm/dd/yyyy hh:mi:ss AM", "01/15/2020 10:30:00 PM"},
    {"dd/mm/yyyy hh:mi:ss AM", "15/01/2020 10:30:00 PM"},
    {"mm/dd/yy hh:mi AM", "01/15/20 10:30 PM"},
    {"dd/mm/yyyy hh24.mi", "15/01/2020 10.30"},
    {"yyyy_mm_dd_hh24:mi:ss", "2020_01_15_10:30:00"},
    {"yyyy_mm_dd hh24:mi:ss", "2020_01_15 10:30:00"},
    {"yyyy_mm_dd hh24_mi_ss", "2020_01_15 10_30_00"},
    {"yyyy:mm:dd", "2020:01:15"},
    {"yyyy:mm:dd hh24:mi:ss", "2020:01:15 10:30:00"},
    {"yyyy:mm:dd hh24:mi:ssTZR", "2020:01:15 10:30:00+01:00"},
    {"yyyy-mm-dd hh24:mi:ss UTC", "2020-01-15 10:30:00 UTC"},
    {"Excel Time", "0.25"},
    {"Excel Date", "43831"},
    {"Excel DateTime", "43831.5"},
};

// Both counts are 88, and Samples entry i must carry catalogue entry i's name. A new format
// therefore needs a sample at the same index, every 88 here raised by one, and the 89 in
// FormatLists raised too.
TEST(DateFormatDetectorTest, EveryCatalogueFormatIsDetected) {
    ASSERT_EQ(TDateFormatDetector::Catalogue().size(), 88u);
    ASSERT_EQ(std::size(Samples), 88u);
    TDateFormatDetector detector;
    for (size_t i = 0; i < 88; ++i) {
        EXPECT_EQ(TDateFormatDetector::Catalogue()[i].Name, Samples[i].first);
        EXPECT_EQ(detector.DetectDateFormat(Samples[i].second), Samples[i].first)
            << Samples[i].second;
    }
}

TEST(DateFormatDetectorTest, EveryCatalogueFormatReadsItsSample) {
    TScopedFormatSettings c(TFormatSettings::CLocale());
    TDateFormatParser parser;
    for (const auto& [format, text] : Samples) {
        const TDateTime v = parser.ParseDateByFormat(text, format);
        const std::string name = format;
        // Only formats with a year or a month name get their date parts checked; time-only and
        // Excel formats are skipped. "yy" also matches "yyyy".
        if (name.find("yy") != std::string::npos || name.find("mon") != std::string::npos ||
            name == "ISODate") {
            // Two-digit years land in the 2000s: the samples "15.01.45" and "45/01/15" read as
            // 2045, and the rest read as 2020.
            EXPECT_EQ(v.Year, name == "dd.mm.yy" ? 2045 : name == "yy/mm/dd" ? 2045 : 2020) << text;
            EXPECT_EQ(v.Month, 1) << text;
            // Formats without a day, "yyyymm" and "yyyy-mm", read as the 1st.
            EXPECT_EQ(v.Day, name == "yyyymm" || name == "yyyy-mm" ? 1 : 15) << text;
        }
    }
}

struct TDetectCase {
    const char* Text;
    const char* Format;
};

TEST(DateFormatDetectorTest, EdgeCases) {
    // Surrounding quotes and spaces are stripped before matching, and a lower-case t and z still
    // match the T…Z format. Month 13 fits nothing. Detection checks only the pattern, so
    // 31/02/2020 is still named.
    const TDetectCase cases[] = {
        {"2020-01-15", "yyyy-mm-dd"},
        {"2020/01/15", "yyyy/mm/dd"},
        {"15.01.2020", "dd.mm.yyyy"},
        {"01/02/2020", "mm/dd/yyyy"}, // month first wins while both fit
        {"13/02/2020", "dd/mm/yyyy"},
        {"20200115", "yyyymmdd"},
        {"18200115", "Cannot Detect"},
        {"202001", "yyyymm"},
        {"2020-01-15t10:30:00z", "yyyy-mm-ddThh24:mi:ssZ"},
        {"\"2020-01-15\"", "yyyy-mm-dd"},
        {"'2020-01-15'", "yyyy-mm-dd"},
        {"  2020-01-15  ", "yyyy-mm-dd"},
        {"43831", "Excel Date"},
        {"43831.5", "Excel DateTime"},
        {"0.25", "Excel Time"},
        {"Jan 15, 2020", "mon dd, yyyy"},
        {"10:30:00 PM", "hh24:mi:ss AM"},
        {"2020-13-01", "Cannot Detect"},
        {"", "Cannot Detect"},
        {"hello", "Cannot Detect"},
        {"31/02/2020", "dd/mm/yyyy"}, // the pattern fits; reading it fails
    };
    // One detector serves all cases, so the expectations assume each call is independent of the
    // calls before it.
    TDateFormatDetector detector;
    for (const TDetectCase& c : cases)
        EXPECT_EQ(detector.DetectDateFormat(c.Text), c.Format) << c.Text;
}

struct TParseCase {
    const char* Text;
    const char* Format;
    const char* Expected;
};

TEST(DateFormatDetectorTest, ParseDateByFormat) {
    TScopedFormatSettings c(TFormatSettings::CLocale());
    // Full month names and "SEPT" both read with "mon". 12 PM is noon and 12 AM is 00:30.
    // Fractions scale to milliseconds: ".12" becomes .120, ".5" becomes .500, and six digits are
    // cut to .123. Upper-case format names still match, and the +05:30 offset leaves the clock
    // time as written. Empty text, text that does not fit its format, or an unknown format name
    // gives 1900-01-01 00:00:00.000 with no error, and time-only formats take that same date.
    const TParseCase cases[] = {
        {"Jan 15, 2020", "mon dd, yyyy", "2020-01-15 00:00:00.000"},
        {"January 15, 2020", "mon dd, yyyy", "2020-01-15 00:00:00.000"},
        {"15 SEPT 2020", "dd mon yyyy", "2020-09-15 00:00:00.000"},
        {"10:30:00 PM", "hh24:mi:ss AM", "1900-01-01 22:30:00.000"},
        {"12:30:00 PM", "hh24:mi:ss AM", "1900-01-01 12:30:00.000"},
        {"12:30:00 AM", "hh24:mi:ss AM", "1900-01-01 00:30:00.000"},
        {"01/15/20 10:30:00 PM", "mm/dd/yy hh:mi:ss AM", "2020-01-15 22:30:00.000"},
        {"15/01/99", "dd/mm/yy", "2099-01-15 00:00:00.000"},
        {"2020-01-15 10:30:00.12", "yyyy-mm-dd hh24:mi:ss.ff", "2020-01-15 10:30:00.120"},
        {"2020-01-15 10:30:00.5", "yyyy-mm-dd hh24:mi:ss.f", "2020-01-15 10:30:00.500"},
        {"2020-01-15T10:30:00.123456Z", "YYYY-MM-DDTHH24:MI:SS.FFFFFFZ", "2020-01-15 10:30:00.123"},
        {"2020-01-15 10:30:00+05:30", "yyyy-mm-dd hh24:mi:ssTZR", "2020-01-15 10:30:00.000"},
        {"43831.5", "Excel DateTime", "2020-01-01 12:00:00.000"},
        {"ISODate(\"2020-01-15T10:30:00.000Z\")", "ISODate", "2020-01-15 10:30:00.000"},
        {"2020-01-15", "no such format", "1900-01-01 00:00:00.000"},
        {"15/01/2020", "yyyy-mm-dd", "1900-01-01 00:00:00.000"},
        {"", "yyyy-mm-dd", "1900-01-01 00:00:00.000"},
    };
    TDateFormatParser parser;
    for (const TParseCase& p : cases)
        EXPECT_EQ(Iso(parser.ParseDateByFormat(p.Text, p.Format)), p.Expected) << p.Text;
    // A dialect form names its catalogue format too.
    auto access = NewDateFormatParser("Access");
    // The Access spelling with .nnn keeps the 250 milliseconds.
    EXPECT_EQ(Iso(access->ParseDateByFormat("2020-01-15 10:30:00.250", "yyyy-mm-dd hh:mi:ss.nnn")),
              "2020-01-15 10:30:00.250");
}

// Unlike a mismatch with the format, a value that fits the pattern but names no real date or time
// throws std::runtime_error, and the message contains the text. The cases are 31 February, 29
// February 2019, hour 24, month 0 and an unknown month name.
TEST(DateFormatDetectorTest, InvalidDatesAndTimesThrowNamingTheValue) {
    TDateFormatParser parser;
    for (const auto& [text, format] : {std::pair{"31/02/2020", "dd/mm/yyyy"},
                                       {"29/02/2019", "dd/mm/yyyy"},
                                       {"24:00:00", "hh24:mi:ss"},
                                       {"2020-00-10", "yyyy-mm-dd"},
                                       {"Foo 15, 2020", "mon dd, yyyy"}}) {
        try {
            parser.ParseDateByFormat(text, format);
            // Reached only if no exception was thrown.
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
        }
    }
    // 2020 is a leap year, so the same day that failed for 2019 parses.
    EXPECT_EQ(Iso(parser.ParseDateByFormat("29/02/2020", "dd/mm/yyyy")), "2020-02-29 00:00:00.000");
}

TEST(DateFormatDetectorTest, RegionalMonthNamesAndDesignators) {
    // Starting from the C locale and replacing only the short month names and the designators
    // keeps every other setting fixed.
    TFormatSettings de = TFormatSettings::CLocale();
    de.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun",
                          "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    de.TimeAMString = "vorm.";
    de.TimePMString = "nachm.";
    TScopedFormatSettings scope(de);
    // Built without settings, the translator is expected to pick up the scoped German settings, as
    // the "Mär" checks show.
    TDateLocaleTranslator t;
    EXPECT_TRUE(t.ContainsMonthName("15 Mär 2020"));
    // Regional names become English short names in lower case ("Mär" becomes "mar") or month
    // numbers ("Okt" becomes 10). MonthNumber accepts both regional names and full English names.
    EXPECT_EQ(t.TranslateMonthNames("15 Mär 2020"), "15 mar 2020");
    EXPECT_EQ(t.MonthNamesToNumbers("3 Okt 2020"), "3 10 2020");
    EXPECT_EQ(t.TranslateAmPm("10:30:00 nachm."), "10:30:00 PM");
    EXPECT_EQ(t.MonthNumber("Dez"), 12);
    EXPECT_EQ(t.MonthNumber("december"), 12);
    TDateFormatParser parser;
    EXPECT_EQ(Iso(parser.ParseDateByFormat("15 Mär 2020", "dd mon yyyy")),
              "2020-03-15 00:00:00.000");
    auto sqlite = NewDateFormatParser("Sqlite");
    // The Sqlite parser translates designators and month names before writing ISO text, so
    // "10:30:00 nachm." becomes 22:30:00.
    EXPECT_EQ(sqlite->NormalizeDateValue("10:30:00 nachm.", "hh24:mi:ss AM"), "22:30:00");
    EXPECT_EQ(sqlite->NormalizeDateValue("15 Okt 2020", "dd mon yyyy"), "2020-10-15");
    // A locale without designators never "finds" an empty one.
    TFormatSettings none = de;
    none.TimeAMString.clear();
    none.TimePMString.clear();
    // Settings passed to the constructor replace the scoped ones. With both designators cleared,
    // neither matching nor translating changes plain time text.
    TDateLocaleTranslator empty(none);
    EXPECT_FALSE(empty.ContainsAmPm("10:30"));
    EXPECT_EQ(empty.TranslateAmPm("10:30"), "10:30");
}

TEST(DateFormatDetectorTest, ColumnDetection) {
    TDateFormatParser parser;
    // A failure at column level returns "CANNOT DETECT" in capitals, unlike the per-value "Cannot
    // Detect". No rows, an index past the row's only column, and only empty values all give it.
    EXPECT_EQ(parser.DetectColumnDateFormat({}, 0), "CANNOT DETECT");
    EXPECT_EQ(parser.DetectColumnDateFormat({{"a"}}, 1), "CANNOT DETECT");
    EXPECT_EQ(parser.DetectColumnDateFormat({{""}, {""}}, 0), "CANNOT DETECT");
    // The last non-empty value decides ...
    EXPECT_EQ(parser.DetectColumnDateFormat({{"2020-01-15"}, {"15.01.2020"}, {""}}, 0),
              "dd.mm.yyyy");
    EXPECT_EQ(parser.DetectColumnDateFormat({{"2020-01-15"}, {"hello"}}, 0), "Cannot Detect");
    // ... unless its format leaves out a value that another format takes with all the rest:
    // 13/02/2020 shows the column is day first, so 01/03/2020 is the 1st of March.
    EXPECT_EQ(parser.DetectColumnDateFormat({{"13/02/2020"}, {"01/03/2020"}}, 0), "dd/mm/yyyy");
    // Both rows fit month first here, so the last row's own format stands.
    EXPECT_EQ(parser.DetectColumnDateFormat({{"01/02/2020"}, {"01/03/2020"}}, 0), "mm/dd/yyyy");
    // FileColumnDateFormat yields an empty string for the year-month and Excel Date values. The
    // Oracle parser gives its own spelling of the detected format.
    EXPECT_EQ(parser.FileColumnDateFormat({{"202001"}}, 0), "");
    EXPECT_EQ(parser.FileColumnDateFormat({{"43831"}}, 0), "");
    EXPECT_EQ(NewDateFormatParser("Oracle")->FileColumnDateFormat({{"2020-01-15 10:30:00"}}, 0),
              "YYYY-MM-DD HH24:MI:SS");
}

TEST(DateFormatDetectorTest, FormatLists) {
    // "" gives the base parser; the other entries are dialect type names.
    for (const char* type :
         {"", "Access", "MsSql", "Mysql", "Oracle", "Postgres", "Sqlite", "DBF", "DB2"}) {
        auto parser = NewDateFormatParser(type);
        const std::vector<std::string>& list = parser->DateFormatList();
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0], "Auto Detect");
        // A duplicate would make the set smaller than the list.
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size()) << type;
        // Index 1 is the first catalogue entry, spelled the dialect's way.
        EXPECT_EQ(list[1], parser->TranslateDateFormat("dd/mon/yyyy:hh24:mi:ss TZR")) << type;
    }
    // 89 is "Auto Detect" plus the 88 catalogue formats.
    EXPECT_EQ(NewDateFormatParser("")->DateFormatList().size(), 89u);
    // Every fraction length shares "%f" in MySQL, so its list is shorter.
    EXPECT_LT(NewDateFormatParser("Mysql")->DateFormatList().size(), 89u);
}

TEST(DateFormatDetectorTest, DialectDetection) {
    auto oracle = NewDateFormatParser("Oracle");
    // Oracle quotes the literal T and Z inside its format.
    EXPECT_EQ(oracle->DetectDialectDateFormat("2020-01-15T10:30:00Z"),
              "YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"");
    // Text that matches nothing falls back to Oracle's plain date-time format instead of a "Cannot
    // Detect" name.
    EXPECT_EQ(oracle->DetectDialectDateFormat("nothing"), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(NewDateFormatParser("Mysql")->DetectDialectDateFormat("2020-01-15 10:30:00"),
              "%Y-%m-%d %H:%i:%s");
    // "PostgreSQL" is accepted as well as "Postgres". An unknown type name throws instead of
    // falling back to the base parser.
    EXPECT_EQ(NewDateFormatParser("PostgreSQL")->ClassName(), "TPostgresDateFormatParser");
    EXPECT_EQ(NewDateFormatParser("")->ClassName(), "TDateFormatParser");
    EXPECT_THROW(NewDateFormatParser("Informix"), std::runtime_error);
}

} // namespace
} // namespace tabulex
