#include "format/DateFormatParser.h"

#include "dialect/Dialects.h"
#include "platform/RegionalSettings.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tabulex {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '\t'))
        cells.push_back(cell);
    if (!line.empty() && line.back() == '\t')
        cells.emplace_back();
    return cells;
}

// Every dialect: the dialect form, the literal and the field-type format of one value of
// every catalogue format (the reviewed golden table).
TEST(DateFormatParserTest, DateLiteralsOfEveryCatalogueFormat) {
    TScopedFormatSettings c(TFormatSettings::CLocale());
    std::ifstream in(std::string(TABULEX_SOURCE_DIR) + "/tests/format/data/date_literals.tsv");
    ASSERT_TRUE(in) << "golden table missing";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> cell = SplitTabs(line);
        ASSERT_EQ(cell.size(), 6u) << line;
        auto parser = NewDateFormatParser(cell[0]);
        EXPECT_EQ(parser->TranslateDateFormat(cell[1]), cell[3]) << line;
        EXPECT_EQ(parser->NormalizeDateValue(cell[2], cell[3]), cell[4]) << line;
        EXPECT_EQ(parser->FieldTypeDateFormat(cell[3], ftDateTime), cell[5]) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 8 * 88);
}

struct TLiteralCase {
    const char* Type;
    const char* Value;
    const char* Format;
    const char* Expected;
};

TEST(DateFormatParserTest, DialectEdgeCases) {
    TScopedFormatSettings c(TFormatSettings::CLocale());
    const TLiteralCase cases[] = {
        {"Access", "20200115", "yyyymmdd", "2020-01-15"},
        {"Access", "2020-01-15T10:30:00.123", "yyyy-mm-ddThh:mi:ss.nnn", "2020-01-15 10:30:00"},
        {"Access", "202001", "yyyymm", "2020-01-01"},
        {"Access", "2020-01-15 10:30:00.123", "yyyy-mm-dd hh:mi:ss.nnn", "2020-01-15 10:30:00"},
        {"Access", "Thu, 16 Jan 2020", "dy, dd mon yyyy", "16 jan 2020"},
        {"Access", "Thu Jan 16 10:30:00 +0000 2020", "dy mon dd hh:mi:ss TZR yyyy",
         "jan 16  2020 10:30:00"},
        {"MsSql", "15/01/2020", "dd/mm/yyyy", "2020-01-15"},
        {"MsSql", "5/1/2020", "dd/mm/yyyy", "2020-1-5"},
        {"MsSql", "15/01/20", "dd/mm/yy", "01-15-2020"},
        {"MsSql", "15 Jan 2020", "dd mon yyyy", "2020-1-15"},
        {"MsSql", "15 January 2020", "dd mon yyyy", "2020-1-15"},
        {"MsSql", "Wed, 15 Jan 2020 10:30:00 +0000", "dy, dd mon yyyy hh:mi:ss TZR",
         "2020-1-15 10:30:00"},
        {"Mysql", "2020-01-15 10:30:00.1234567", "yyyy-mm-dd hh24:mi:ss.fffffff",
         "2020-01-15 10:30:00.123456"},
        {"Mysql", "2020/01/15 PM 03:30:00", "%Y/%m/%d %p %h:%i:%s", "2020/01/15 03:30:00 PM"},
        {"Mysql", "Wed Jan 15 10:30:00 +0000 2020", "%w %M %d %H:%i:%s TZR %Y",
         "jan 15 10:30:00 2020"},
        {"Oracle", "2020-01-15 10:30:00.1234567", "YYYY-MM-DD HH24:MI:SS.FF7",
         "2020-01-15 10:30:00.123456"},
        {"Oracle", "2020-01-15 10:30:00.1234567 +01:00", "YYYY-MM-DD HH24:MI:SS.FF7 TZH:TZM",
         "2020-01-15 10:30:00.123456 +01:00"},
        {"Sqlite", "15.01.20", "dd.mm.yy", "2020-01-15"},
        {"Sqlite", "10:30:00 PM", "hh24:mi:ss AM", "22:30:00"},
        {"Sqlite", "12:05:00 AM", "hh24:mi:ss AM", "0:05:00"},
        {"Sqlite", "1/2/2020", "mm/dd/yyyy", "2020-1-2"},
        {"Sqlite", "ISODate(\"2020-01-15T10:30:00Z\")", "ISODate",
         "ISODate(\"2020-01-15T10:30:00Z\")"},
        {"Postgres", "2020-01-15 10:30:00+01:00", "YYYY-MM-DD HH24:MI:SSTZR",
         "2020-01-15 10:30:00"},
        {"DB2", "2020-01-15T10:30:00Z", "YYYY-MM-DDTHH24:MI:SSZ", "2020-01-15 10:30:00"},
        // Excel serials, also written with the point under a comma locale.
        {"Oracle", "43831", "EXCEL DATE", "2020-01-01"},
        {"Oracle", "43831.5", "EXCEL DATETIME", "2020-01-01 12:00:00"},
        {"Sqlite", "0.25", "Excel Time", "06:00:00"},
        // The zone stands before the year: removing it must not take the year.
        {"Postgres", "Wed Jan 15 10:30:00 +0000 2020", "dy mon dd hh24:mi:ss TZR yyyy",
         "Wed jan 15 10:30:00 2020"},
        {"DB2", "Thu Jan 16 10:30:00 +0000 2020", "dy mon dd hh24:mi:ss TZR yyyy",
         "Thu jan 16 10:30:00 2020"},
        // The point after the year closes the date; it is no part of the year.
        {"Access", "15.01.2020.", "dd.mm.yyyy.", "2020-01-15"},
        {"DBF", "15.01.2020.", "dd.mm.yyyy.", "2020-01-15"},
        {"MsSql", "15.01.2020.", "dd.mm.yyyy.", "2020-01-15"},
        {"Access", "15.01.2020. 10:30:00", "dd.mm.yyyy. hh:mi:ss", "2020-01-15 10:30:00"},
        {"MsSql", "15.01.2020. 10:30:00", "dd.mm.yyyy. hh:mi:ss", "2020-01-15 10:30:00"},
    };
    for (const TLiteralCase& c : cases)
        EXPECT_EQ(NewDateFormatParser(c.Type)->NormalizeDateValue(c.Value, c.Format), c.Expected)
            << c.Type << " " << c.Value;
    for (const char* type :
         {"Access", "MsSql", "Mysql", "Oracle", "Postgres", "Sqlite", "DBF", "DB2"})
        EXPECT_EQ(NewDateFormatParser(type)->NormalizeDateValue("", "yyyy-mm-dd"), "") << type;
}

TEST(DateFormatParserTest, DetectPerRecord) {
    TScopedFormatSettings c(TFormatSettings::CLocale());
    auto access = NewDateFormatParser("Access");
    for (const char* format : {"detect per record", "Detect Per Record", "DETECT PER RECORD"}) {
        EXPECT_EQ(access->NormalizeDateValue("20200115", format), "2020-01-15");
        EXPECT_EQ(access->NormalizeDateValue("15.01.2020", format), "15-01-2020");
    }
}

TEST(DateFormatParserTest, ExcelSerialsUnderACommaLocale) {
    TFormatSettings comma = TFormatSettings::CLocale();
    comma.DecimalSeparator = ",";
    comma.TimeSeparator = ".";
    TScopedFormatSettings scope(comma);
    auto parser = NewDateFormatParser("Postgres");
    EXPECT_EQ(parser->NormalizeDateValue("43831.5", "EXCEL DATETIME"), "2020-01-01 12:00:00");
    EXPECT_EQ(parser->NormalizeDateValue("43831,5", "EXCEL DATETIME"), "2020-01-01 12:00:00");
    EXPECT_THROW(parser->NormalizeDateValue("soon", "EXCEL DATE"), std::runtime_error);
    EXPECT_THROW(parser->NormalizeDateValue("99999999", "EXCEL DATE"), std::runtime_error);
}

TEST(DateFormatParserTest, NothingThatCouldEndAnSqlStringComesOut) {
    for (const char* type :
         {"Access", "MsSql", "Mysql", "Oracle", "Postgres", "Sqlite", "DBF", "DB2"}) {
        auto parser = NewDateFormatParser(type);
        for (const char* value : {"15/01/20'); drop table t; --", "2020-01-15\\'", "O''Brien"})
            EXPECT_THROW(parser->NormalizeDateValue(value, "detect per record"), std::runtime_error)
                << type << " " << value;
    }
}

TEST(DateFormatParserTest, DialectForms) {
    EXPECT_EQ(NewDateFormatParser("DB2")->TranslateDateFormat("yyyy-mm-dd hh24:mi:ss.ffffff"),
              "YYYY-MM-DD HH24:MI:SS.FF6");
    EXPECT_EQ(NewDateFormatParser("Postgres")->TranslateDateFormat("yyyy-mm-dd hh24:mi:ss.ffffff"),
              "YYYY-MM-DD HH24:MI:SS.US");
    EXPECT_EQ(NewDateFormatParser("Postgres")->TranslateDateFormat("yyyy-mm-dd hh24:mi:ss.ff"),
              "YYYY-MM-DD HH24:MI:SS.MS");
    EXPECT_EQ(NewDateFormatParser("Oracle")->TranslateDateFormat("yyyy-mm-ddThh24:mi:ss.fffTZR"),
              "YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM");
    EXPECT_EQ(NewDateFormatParser("Oracle")->TranslateDateFormat("YYYY-MM-DD\"T\"HH24:MI:SS"),
              "YYYY-MM-DD\"T\"HH24:MI:SS");
    EXPECT_EQ(NewDateFormatParser("Mysql")->TranslateDateFormat("yyyy-mm-dd hh24:mi:ss"),
              "%Y-%m-%d %H:%i:%s");
    EXPECT_EQ(NewDateFormatParser("Mysql")->TranslateDateFormat("%Y-%m-%d %H:%i:%s.%f"),
              "%Y-%m-%d %H:%i:%s.%f");
    EXPECT_EQ(NewDateFormatParser("Access")->TranslateDateFormat("yyyy-mm-dd hh24:mi:ss.fff"),
              "yyyy-mm-dd hh:mi:ss.nnn");
    EXPECT_EQ(NewDateFormatParser("Sqlite")->TranslateDateFormat("yyyy-mm-dd hh24:mi:ss.fff"),
              "yyyy-mm-dd hh24:mi:ss.fff");
}

TEST(DateFormatParserTest, FieldTypeFormats) {
    auto oracle = NewDateFormatParser("Oracle");
    EXPECT_EQ(oracle->FieldTypeDateFormat("YYYY-MM-DD HH24:MI:SS.FF3", ftDateTime),
              "TO_DATE(to_char(TO_TIMESTAMP(ParamName,'YYYY-MM-DD HH24:MI:SS.FF3'),"
              "'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')");
    EXPECT_EQ(oracle->FieldTypeDateFormat("YYYY-MM-DD HH24:MI:SS.FF3", ftTimeStamp),
              "YYYY-MM-DD HH24:MI:SS.FF3");
    EXPECT_EQ(oracle->FieldTypeDateFormat("YYYY-MM-DD HH24:MI:SS TZH:TZM", ftTimeStampOffset),
              "YYYY-MM-DD HH24:MI:SS TZH:TZM");
    EXPECT_EQ(oracle->FieldTypeDateFormat("YYYY-MM-DD HH24:MI:SS TZH:TZM", ftTimeStamp),
              "TO_TIMESTAMP(to_char(TO_TIMESTAMP_TZ(ParamName,'YYYY-MM-DD HH24:MI:SS TZH:TZM'),"
              "'YYYY-MM-DD HH24:MI:SS.FF6'),'YYYY-MM-DD HH24:MI:SS.FF6')");
    EXPECT_EQ(oracle->FieldTypeDateFormat("ISODate", ftDate),
              "TO_DATE(to_char(TO_TIMESTAMP_TZ(ParamName,'YYYY-MM-DD\"T\"HH24:MI:SS.FF3TZH:TZM'),"
              "'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')");
    // A typed format cannot close the string it stands in.
    EXPECT_EQ(oracle->FieldTypeDateFormat("FF3') || x || ('", ftDate),
              "TO_DATE(to_char(TO_TIMESTAMP(ParamName,'FF3'') || X || ('''),"
              "'YYYY-MM-DD HH24:MI:SS'),'YYYY-MM-DD HH24:MI:SS')");
    EXPECT_EQ(NewDateFormatParser("Mysql")->FieldTypeDateFormat("%Y/%m/%d %p %h:%i:%s", ftDate),
              "%Y/%m/%d %h:%i:%s %p");
    EXPECT_EQ(NewDateFormatParser("DB2")->FieldTypeDateFormat("Excel DateTime", ftDate),
              "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(
        NewDateFormatParser("Postgres")->FieldTypeDateFormat("YYYY-MM-DD HH24:MI:SS TZR", ftDate),
        "YYYY-MM-DD HH24:MI:SS");
    // The Excel catalogue names become the patterns of the values their conversion gives.
    for (const char* type : {"Oracle", "Postgres", "DB2"}) {
        auto parser = NewDateFormatParser(type);
        EXPECT_EQ(parser->FieldTypeDateFormat("Excel Date", ftDate), "YYYY-MM-DD") << type;
        EXPECT_EQ(parser->FieldTypeDateFormat("Excel Time", ftTime), "HH24:MI:SS") << type;
    }
    EXPECT_EQ(NewDateFormatParser("Postgres")->FieldTypeDateFormat("Excel DateTime", ftDateTime),
              "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(NewDateFormatParser("Access")->FieldTypeDateFormat("dd/mm/yyyy", ftDate),
              "dd/mm/yyyy");
}

// Dates whose format is known from the field type are never detected, so a day-first
// regional date is never read month first.
TEST(DateFormatParserTest, KnownFormatsAreNeverDetected) {
    TFormatSettings uk = TFormatSettings::CLocale();
    uk.ShortDateFormat = "dd/mm/yyyy";
    uk.DateSeparator = "/";
    uk.LongTimeFormat = "hh:nn:ss";
    TScopedFormatSettings scope(uk);
    EXPECT_EQ(TDateFormatParser::KnownDateFormat(ftDate), "yyyy-mm-dd");
    EXPECT_EQ(TDateFormatParser::KnownDateFormat(ftTime), "hh24:mi:ss");
    EXPECT_EQ(TDateFormatParser::KnownDateFormat(ftTimeStamp), "yyyy-mm-dd hh24:mi:ss");
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("01/02/2020", ftDate), "2020-02-01");
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("01/02/2020", ftDateTime),
              "2020-02-01 00:00:00");
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("01/02/2020 13:05:09", ftDateTime),
              "2020-02-01 13:05:09");
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("13:05:09", ftTime), "13:05:09");
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("2020-02-01 13:05:09", ftDateTime),
              "2020-02-01 13:05:09");
    EXPECT_THROW(TDateFormatParser::CanonicalDateText("02/30/2020", ftDate), std::runtime_error);

    auto oracle = NewDateFormatParser("Oracle");
    EXPECT_EQ(oracle->KnownDialectDateFormat(ftDateTime), "YYYY-MM-DD HH24:MI:SS");
    EXPECT_EQ(oracle->NormalizeKnownDateValue("01/02/2020 13:05:09", ftDateTime),
              "2020-02-01 13:05:09");
    EXPECT_EQ(NewDateFormatParser("Access")->NormalizeKnownDateValue("01/02/2020", ftDate),
              "2020-02-01");
    EXPECT_EQ(NewDateFormatParser("Sqlite")->NormalizeKnownDateValue("01/02/2020", ftDateTime),
              "2020-02-01 00:00:00");
    EXPECT_EQ(NewDateFormatParser("Mysql")->NormalizeKnownDateValue("", ftDate), "");
    // What detection would have said of the same text:
    EXPECT_EQ(oracle->DetectDateFormat("01/02/2020"), "mm/dd/yyyy");

    TFormatSettings us = TFormatSettings::CLocale();
    us.ShortDateFormat = "m/d/yyyy";
    us.DateSeparator = "/";
    us.LongTimeFormat = "h:nn:ss AM/PM";
    TScopedFormatSettings usScope(us);
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("2/1/2020 1:05:09 PM", ftDateTime),
              "2020-02-01 13:05:09");
    EXPECT_EQ(TDateFormatParser::CanonicalDateText("12/31/2020 12:00:00 AM", ftDateTime),
              "2020-12-31 00:00:00");
}

} // namespace
} // namespace tabulex
