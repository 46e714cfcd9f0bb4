#include "format/DateTime.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

TEST(DateTimeTest, SerialsRoundTrip) {
    EXPECT_EQ(DateTimeToSerial({2020, 1, 1}), 43831.0);
    EXPECT_EQ(SerialToDateTime(43831.5), (TDateTime{2020, 1, 1, 12, 0, 0, 0}));
    EXPECT_EQ(SerialToDateTime(0.25), (TDateTime{1899, 12, 30, 6, 0, 0, 0}));
    EXPECT_EQ(SerialToDateTime(-1.25), (TDateTime{1899, 12, 29, 6, 0, 0, 0}));
    // Rounding up to midnight gives the next day on both sides of day 0.
    EXPECT_EQ(SerialToDateTime(-1.9999999999), (TDateTime{1899, 12, 30, 0, 0, 0, 0}));
    EXPECT_EQ(SerialToDateTime(1.9999999999), (TDateTime{1900, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(DateTimeToSerial({1899, 12, 29, 6}), -1.25);
    for (const TDateTime v : {TDateTime{1, 1, 1}, TDateTime{9999, 12, 31, 23, 59, 59, 999},
                              TDateTime{2000, 2, 29, 13, 14, 15, 16}})
        EXPECT_EQ(SerialToDateTime(DateTimeToSerial(v)), v);
    EXPECT_THROW(SerialToDateTime(1e12), std::runtime_error);
    EXPECT_THROW(SerialToDateTime(-1e12), std::runtime_error);
}

TEST(DateTimeTest, EncodeChecksTheCalendar) {
    EXPECT_NO_THROW(EncodeDateTime(2020, 2, 29));
    EXPECT_THROW(EncodeDateTime(2019, 2, 29), std::runtime_error);
    EXPECT_THROW(EncodeDateTime(2020, 1, 1, 24), std::runtime_error);
    EXPECT_THROW(EncodeDateTime(0, 1, 1), std::runtime_error);
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
}

TEST(DateTimeTest, FormatsWithRegionalPatterns) {
    TFormatSettings s = TFormatSettings::CLocale();
    s.DateSeparator = ".";
    s.TimeSeparator = ":";
    const TDateTime v{2020, 3, 5, 14, 7, 9, 45};
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", v, s), "05.03.2020 14:07:09.045");
    EXPECT_EQ(FormatDateTime("d/m/yy h:n:s", v, s), "5.3.20 14:7:9");
    EXPECT_EQ(FormatDateTime("dddd, d mmmm yyyy", v, s), "Thursday, 5 March 2020");
    EXPECT_EQ(FormatDateTime("ddd mmm", v, s), "Thu Mar");
    EXPECT_EQ(FormatDateTime("h:mm AM/PM", v, s), "2:07 PM");
    EXPECT_EQ(FormatDateTime("hh:mm am/pm", TDateTime{2020, 1, 1, 0, 5}, s), "12:05 am");
    EXPECT_EQ(FormatDateTime("'Day' d \"of\" m", v, s), "Day 5 of 3");
}

// A pattern read once writes every later value, appended to the text already there, with
// the settings of the moment it was read.
TEST(DateTimeTest, OneReadPatternWritesManyValues) {
    TFormatSettings s = TFormatSettings::CLocale();
    s.DateSeparator = "/";
    const TDateTimeFormat format("dd/mm/yyyy h:nn AM/PM", s);
    s.DateSeparator = "-";
    std::string text = "[";
    for (const TDateTime& v : {TDateTime{2020, 3, 5, 14, 7}, TDateTime{1, 12, 31, 0, 0},
                               TDateTime{9999, 1, 9, 12, 59}}) {
        format.AppendTo(text, v);
        text += ';';
    }
    EXPECT_EQ(text, "[05/03/2020 2:07 PM;31/12/0001 12:00 AM;09/01/9999 12:59 PM;");

    const TRegionalDateTimeFormat regional(TFormatSettings::CLocale());
    text.clear();
    regional.AppendTo(text, TDateTime{2020, 2, 1}, ftDateTime);
    regional.AppendTo(text, TDateTime{2020, 2, 1, 0, 0, 1}, ftDateTime);
    regional.AppendTo(text, TDateTime{2020, 2, 1, 0, 0, 1}, ftTime);
    EXPECT_EQ(text, "2020-02-012020-02-01 00:00:0100:00:01");
}

TEST(DateTimeTest, ReadsWhatItWrites) {
    TFormatSettings s = TFormatSettings::CLocale();
    s.DateSeparator = "/";
    for (const char* pattern :
         {"dd/mm/yyyy hh:nn:ss", "m/d/yyyy h:nn:ss AM/PM", "d mmmm yyyy hh:nn",
          "yyyy-mm-dd'T'hh:nn:ss.zzz", "ddd, d mmm yyyy"}) {
        const TDateTime v{2021, 11, 7, 23, 45, 0, 0};
        const std::string text = FormatDateTime(pattern, v, s);
        std::optional<TDateTime> back = ReadDateTime(text, pattern, s);
        ASSERT_TRUE(back) << pattern << " " << text;
        EXPECT_EQ(FormatDateTime(pattern, *back, s), text) << pattern;
    }
    EXPECT_FALSE(ReadDateTime("31/02/2020", "dd/mm/yyyy", s));
    EXPECT_FALSE(ReadDateTime("13/13/2020", "dd/mm/yyyy", s));
    EXPECT_FALSE(ReadDateTime("nonsense", "dd/mm/yyyy", s));
}

TEST(DateTimeTest, RegionalTextsOfTheReader) {
    TFormatSettings uk = TFormatSettings::CLocale();
    uk.ShortDateFormat = "dd/mm/yyyy";
    uk.DateSeparator = "/";
    const TDateTime midnight{2020, 2, 1};
    const TDateTime noon{2020, 2, 1, 12, 0, 0};
    EXPECT_EQ(RegionalDateTimeText(midnight, ftDateTime, uk), "01/02/2020");
    EXPECT_EQ(RegionalDateTimeText(noon, ftDateTime, uk), "01/02/2020 12:00:00");
    EXPECT_EQ(RegionalDateTimeText(noon, ftDate, uk), "01/02/2020");
    EXPECT_EQ(RegionalDateTimeText(noon, ftTime, uk), "12:00:00");
    EXPECT_EQ(ReadRegionalDateTime("01/02/2020", ftDateTime, uk), midnight);
    EXPECT_EQ(ReadRegionalDateTime("01/02/2020 12:00:00", ftTimeStamp, uk), noon);
    try {
        ReadRegionalDateTime("2020.02.01", ftDate, uk);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "'2020.02.01' is not a valid ftDate value (expected dd/mm/yyyy)");
    }
}

} // namespace
} // namespace tabulex
