/*
 * Access SQL functions are checked through a test database: each value case runs "SELECT " plus an
 * expression and compares the joined cells with the expected text, under C-locale format settings.
 * Parallel tables of failing expressions must throw std::runtime_error with an exact message. A
 * table test prepares every mapped function with its smallest and largest argument counts in
 * SQLite and checks that the Access name leads back to the same row. The remaining tests call the
 * regional formatting, date text parsing, serial conversion, Like matching and week numbering
 * directly.
 */
#include "db/AccessSqlTestDb.h"
#include "db/accesssql/AccessFunctionCalendar.h"
#include "db/accesssql/AccessFunctionDate.h"
#include "db/accesssql/AccessFunctionFormat.h"
#include "db/accesssql/AccessFunctionText.h"
#include "db/accesssql/AccessSqlFunctionMap.h"
#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace tabulex {
namespace {

// One row of a value or error table; in the error tables Expected holds the exact exception
// message instead of cells.
struct TCase {
    const char* Expression; //!< Access SQL, run as "SELECT " + Expression
    const char* Expected;   //!< cells joined by '|', Null as <null>, reals with a trailing r
};

// FSettings is declared before Db, so the C-locale settings are in place when the database is made
// and while each case runs; dates then print as yyyy-mm-dd.
class AccessFunctionValueTest : public ::testing::TestWithParam<TCase> {
protected:
    TScopedFormatSettings FSettings{TFormatSettings::CLocale()};
    test::TAccessSqlTestDb Db;
};

TEST_P(AccessFunctionValueTest, Evaluates) {
    EXPECT_EQ(Db.Value(std::string("SELECT ") + GetParam().Expression), GetParam().Expected)
        << GetParam().Expression;
}

// InStr ignores case unless its fourth argument is 0 ('L' is found at 3, but not with 0); Mid past
// the end gives an empty text, and InStr with an empty search text gives 1.
const TCase kText[] = {
    {"Left('Grüße', 3), Right('Grüße', 2), Mid('Grüße', 2, 3), Mid('abc', 5)", "Grü|ße|rüß|"},
    {"Left(Null, 2), Len(Null), Len('Grüße'), Len(12.5)", "<null>|<null>|5|4"},
    {"InStr('Hello', 'L'), InStr(4, 'Hello', 'l'), InStr(1, 'Hello', 'L', 0), InStr('a', '')",
     "3|4|0|1"},
    {"InStrRev('a.b.c', '.'), InStrRev('a.b.c', '.', 3), InStr('abc', Null)", "4|2|<null>"},
    // Lengths and positions count UTF-16 units: a character beyond the Basic Multilingual
    // Plane counts twice.
    {"Len('Happy Snacks 😀🍕'), Left('😀🍕x', 2), Right('😀🍕x', 3), Mid('a😀b', 2, 2)", "17|😀|🍕x|😀"},
    {"InStr('😀🍕x', 'x'), InStr(3, '😀🍕x', '🍕'), InStrRev('😀🍕😀', '😀'), Mid('😀b', 4)", "5|3|5|"},
    {"UCase('straße'), LCase('ÀB'), Trim('  a b  ') & '|', LTrim('  a ') & RTrim(' b  ')",
     "STRASSE|àb|a b||a  b"},
    {"Replace('aXbxc', 'x', '-'), Replace('aXbxc', 'x', '-', 1, -1, 0), Replace('abcabc', 'b', "
     "'', 3), Replace('aaa', 'a', 'b', 1, 2)",
     "a-b-c|aXb-c|cac|bba"},
    {"Space(3) & '|', String(3, 'xy'), String(2, 65), StrReverse('abç')", "   ||xxx|AA|çba"},
    {"StrComp('abc', 'ABC'), StrComp('abc', 'ABC', 0), StrComp('a', 'b'), StrComp(Null, 'a')",
     "0|1|-1|<null>"},
    {"Chr(65), Chr(128), Asc('A'), Asc('€'), Asc('語'), AscW('語'), ChrW(35486)",
     "A|€|65|128|63|35486|語"},
    {"Val(' 1 2 3abc'), Val('1.5e2x'), Val('-.5'), Val('abc'), Val('')", "123|150r|-0.5r|0|0"},
    {"Str(5), Str(-5), Hex(255), Hex(-1), Oct(8)", " 5|-5|FF|FFFF|10"},
    {"Format('abc', '>'), Format('AbC', '<'), Format('ab', '@@@@'), Format('12345', '@@-@@@')",
     "ABC|abc|  ab|12-345"},
};
INSTANTIATE_TEST_SUITE_P(Text, AccessFunctionValueTest, ::testing::ValuesIn(kText));

const TCase kNumbers[] = {
    {"CInt(2.5), CInt(3.5), CInt(-2.5), CLng('1e3'), CByte(255)", "2|4|-2|1000|255"},
    {"CDbl('1.5'), CSng(0.1), CCur(1.23456), CBool('yes'), CBool(0), CBool(5)",
     "1.5r|0.1r|1.2346r|-1|0|-1"},
    {"CStr(1.5), CStr(1E+20), CStr(0.1 + 0.2), CStr(-0), CStr(Null)", "1.5|1E+20|0.3|0|<null>"},
    {"IsNumeric('12.5'), IsNumeric(' 7 '), IsNumeric('1,000x'), IsNumeric(Null), IsNumeric(3)",
     "-1|-1|0|0|-1"},
    {"IsDate('1/31/2000'), IsDate('2000-02-30'), IsDate(5), IsDate(Null)", "-1|0|0|0"},
    {"Round(1.5), Round(2.5), Round(-1.5), Round(1.25, 1), Round(1.35, 1)", "2r|2r|-2r|1.2r|1.4r"},
    {"Int(2.7), Int(-2.7), Fix(-2.7), Abs(-2.5), Sgn(0), Sgn(-3)", "2r|-3r|-2r|2.5r|0|-1"},
    {"Sqr(2) > 1.414, Exp(0), Log(1), Atn(0), Cos(0)", "-1|1r|0r|0r|1r"},
    {"17 Mod 5, 17 Mod -5, -17 Mod 5, 2.5 Mod 2, 3.5 Mod 2, Null Mod 2", "2|2|-2|0|0|<null>"},
    {"17 \\ 5, -17 \\ 5, 2.5 \\ 1, 3.5 \\ 1, 9 ^ 0.5", "3|-3|2|4|3r"},
};
INSTANTIATE_TEST_SUITE_P(Numbers, AccessFunctionValueTest, ::testing::ValuesIn(kNumbers));

// DateAdd keeps the day within the month (11/30/1999 plus a quarter is 2/29/2000); DateDiff 'ww'
// counts Sundays crossed, two from Saturday 1/1/2000 to 1/14/2000, while 'w' counts whole weeks,
// one; DateSerial carries day 0 back to the month's last day and month -1 back to November of the
// year before; time alone lies on day zero, 1899-12-30, and CDate(-1.25) is one day back plus a
// quarter day forward.
const TCase kDates[] = {
    {"Year('2024-02-29 13:14:15'), Month(#2/29/2024#), Day(45351), Hour(0.75), Minute('0:07'), "
     "Second(#1:02:03 PM#)",
     "2024|2|29|18|7|3"},
    {"Weekday(#1/1/2023#), Weekday(#1/1/2023#, 2), WeekdayName(1), MonthName(2, True)",
     "1|7|Sunday|Feb"},
    {"DateAdd('q', 1, #11/30/1999#), DateAdd('ww', -1, #1/3/2000#), DateAdd('n', 90, "
     "#12/31/1999 23:00#), DateAdd('s', -1, #1/1/2000#)",
     "2000-02-29 00:00:00|1999-12-27 00:00:00|2000-01-01 00:30:00|1999-12-31 23:59:59"},
    {"DateAdd('d', 1, '2020-01-01 10:00:00.1234567'), DateAdd('y', 1, Null)",
     "2020-01-02 10:00:00.1234567|<null>"},
    {"DateDiff('m', #1/31/2000#, #2/1/2000#), DateDiff('q', #3/31/2000#, #4/1/2000#), "
     "DateDiff('w', #1/1/2000#, #1/14/2000#), DateDiff('ww', #1/1/2000#, #1/14/2000#), "
     "DateDiff('d', #1/2/2000#, #1/1/2000#), DateDiff('s', #1/1/2000#, #1/1/2000 0:01#)",
     "1|1|1|2|-1|60"},
    {"DatePart('yyyy', #5/6/2007#), DatePart('w', #5/6/2007#), DatePart('ww', #1/1/2005#), "
     "DatePart('ww', #1/3/2005#, 2, 2), DatePart('h', #5/6/2007 17:00#)",
     "2007|1|1|1|17"},
    {"DateSerial(99, 1, 1), DateSerial(2000, 3, 0), DateSerial(2000, -1, 15)",
     "1999-01-01 00:00:00|2000-02-29 00:00:00|1999-11-15 00:00:00"},
    {"TimeSerial(12, 30, 0), TimeSerial(0, 0, -1), DateValue(#1/2/2003 4:05#), "
     "TimeValue(#1/2/2003 4:05#)",
     "1899-12-30 12:30:00|1899-12-29 23:59:59|2003-01-02 00:00:00|1899-12-30 04:05:00"},
    {"CDate('31-Jan-1995 10:30 PM'), CDate(0), CDate(-1.25), CDate(2958465)",
     "1995-01-31 22:30:00|1899-12-30 00:00:00|1899-12-29 06:00:00|9999-12-31 00:00:00"},
    {"CDbl(#1/1/1900#), CDbl(#12/29/1899 6:00#), #1/1/1900# < #1/2/1900#", "2r|-1.25r|-1"},
};
INSTANTIATE_TEST_SUITE_P(Dates, AccessFunctionValueTest, ::testing::ValuesIn(kDates));

// Worked cases: 'q \Q y' on 5/6/2007 gives quarter 2, a literal Q and day of year 126; 'yyy' on
// 1/31/1995 reads as yy then y, 95 and 31; Format rounds halves away from zero (2.5 gives 3),
// unlike Round; serial 35000 is 1995-10-28; and '/' prints the date separator of the settings, '-'
// under the C locale.
const TCase kFormats[] = {
    {"Format(#1/31/1995 13:05:09#, 'yyyy-mm-dd hh:nn:ss'), Format(#1/31/1995#, 'mmm d, yyyy'), "
     "Format(#1/31/1995#, 'dddd d mmmm yy')",
     "1995-01-31 13:05:09|Jan 31, 1995|Tuesday 31 January 95"},
    {"Format(#1/31/1995 13:05#, 'h:mm AM/PM'), Format(#1/31/1995 0:05#, 'hh:nn am/pm'), "
     "Format(#1/31/1995 13:05#, 'h a/p'), Format(#5/6/2007#, 'q \\Q y')",
     "1:05 PM|12:05 am|1 p|2 Q 126"},
    {"Format(#1/31/1995 13:05:09#, 'ddd ddddd dddddd'), Format(#1/31/1995 13:05:09#, 'ttttt c'), "
     "Format(#1/31/1995#, 'w ww yyy'), Format(#1/31/1995 13:05#, 'AMPM \"at\" h hh:mm mmmm')",
     "Tue 1995-01-31 1995-01-31|13:05:09 1995-01-31 13:05:09|3 5 9531|PM at 1 01:05 January"},
    {"Format(#1/31/1995 13:05:09#, 'General Date'), Format(#1/31/1995#, 'General Date'), "
     "Format(#1/31/1995 13:05:09#, 'Short Date'), Format(#1/31/1995 13:05:09#, 'Short Time'), "
     "Format(#1/31/1995 13:05:09#, 'Medium Time'), Format(#1/31/1995#, 'Medium Date')",
     "1995-01-31 13:05:09|1995-01-31|1995-01-31|13:05|01:05 PM|31-Jan-95"},
    {"Format(1234.567, 'Fixed'), Format(1234.567, 'Standard'), Format(-1234.5, 'Currency'), "
     "Format(0.1234, 'Percent'), Format(1234.5, 'Scientific'), Format(0, 'Yes/No')",
     "1234.57|1,234.57|($1,234.50)|12.34%|1.23E+03|No"},
    {"Format(5, '0.00'), Format(2.675, '0.00'), Format(-0.001, '0.00'), Format(0.5, '0'), "
     "Format(1.5, '0'), Format(2.5, '0')",
     "5.00|2.68|0.00|1|2|3"},
    {"Format(5, '#.##'), Format(0.5, '#.##'), Format(1234567, '#,##0'), Format(42, '000000'), "
     "Format(123456789, '000-00-0000')",
     "5.|.5|1,234,567|000042|123-45-6789"},
    {"Format(-5, '0;(0)'), Format(0, '0;(0);\"zero\"'), Format(3, '\"n=\"0'), "
     "Format(0.000123, '0.00E-00'), Format(1.5, 'General Number')",
     "(5)|zero|n=3|1.23E-04|1.5"},
    {"Format(35000, 'yyyy-mm-dd'), Format('2020-05-06', 'dd/mm/yyyy'), Format(Null, '0'), "
     "Format(1.5), Format(#2/3/2004#)",
     "1995-10-28|06-05-2020|<null>|1.5|2004-02-03"},
};
INSTANTIATE_TEST_SUITE_P(Formats, AccessFunctionValueTest, ::testing::ValuesIn(kFormats));

class AccessFunctionErrorTest : public ::testing::TestWithParam<TCase> {
protected:
    test::TAccessSqlTestDb Db;
};

// Only std::runtime_error is caught; any other exception escapes and fails the test, and an
// expression that returns a value fails through FAIL().
TEST_P(AccessFunctionErrorTest, FailsWithMessage) {
    try {
        Db.Value(std::string("SELECT ") + GetParam().Expression);
        FAIL() << "no error for " << GetParam().Expression;
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().Expected);
    }
}

const TCase kErrors[] = {
    {"CLng('abc')", "CLng: type mismatch, cannot convert 'abc'"},
    {"CInt(32767.5)", "CInt: overflow, 32767.5 is out of range"},
    {"CDate('not a date')", "CDate: type mismatch, cannot convert 'not a date'"},
    {"Left('abc', -1)", "Left: the length cannot be negative"},
    {"Mid('abc', 0)", "Mid: the start must be 1 or more"},
    {"DateAdd('x', 1, #1/1/2000#)", "DateAdd: unknown interval 'x'"},
    {"DateAdd('yyyy', 9000, #1/1/2000#)", "DateAdd: the result lies outside the years 100 to 9999"},
    {"7 \\ 0", "\\: division by zero"},
    {"Sqr(-1)", "Sqr: invalid argument -1"},
    {"'abc' Like '[a-'", "Like: '[' without ']' in pattern '[a-'"},
    {"Chr(300)", "Chr: the code must be 0 to 255, not 300"},
};
INSTANTIATE_TEST_SUITE_P(Errors, AccessFunctionErrorTest, ::testing::ValuesIn(kErrors));

// One row per function names it, its argument counts and its implementation: SQLite takes a
// call with exactly the counts the translator accepts.
TEST(AccessFunctionTableTest, EveryFunctionTakesExactlyTheArgumentCountsItsRowNames) {
    test::TAccessSqlTestDb db;
    // The statement is only prepared, never run, so the argument 1 serves for any parameter type;
    // a row whose MaxArgs is below zero has no upper count to check.
    auto compiles = [&](const TAccessSqlFunction& f, int args) {
        std::string sql = "SELECT " + std::string(f.SqlName) + "(";
        for (int i = 0; i < args; ++i)
            sql += i ? ",1" : "1";
        sqlite3_stmt* statement = nullptr;
        const bool ok = sqlite3_prepare_v2(db.Handle(), (sql + ")").c_str(), -1, &statement,
                                           nullptr) == SQLITE_OK;
        sqlite3_finalize(statement);
        return ok;
    };
    for (const TAccessSqlFunction& f : AccessSqlFunctions()) {
        if (f.Kind == TAccessSqlFunction::Special)
            continue;
        EXPECT_TRUE(compiles(f, f.MinArgs)) << f.SqlName;
        if (f.MaxArgs >= 0) {
            EXPECT_TRUE(compiles(f, f.MaxArgs)) << f.SqlName;
        }
        // SQLite's own min and max also take lists; only our functions are held to the row.
        if (f.MaxArgs >= 0 && f.Fn) {
            EXPECT_FALSE(compiles(f, f.MaxArgs + 1)) << f.SqlName;
        }
        if (!f.AccessName.empty()) {
            // FindAccessSqlFunction must return this very row, so the Access name leads to the row
            // whose counts were just checked.
            EXPECT_EQ(FindAccessSqlFunction(f.AccessName), &f) << f.AccessName;
        }
    }
}

// Long Date and General Date are built from the settings below, so July 4 prints as 7/4/2024
// 3:06:07 PM; the custom format dd/mm/yy takes its '/' from DateSeparator.
TEST(AccessFunctionRegionalTest, NamedFormatsFollowTheRegionalSettings) {
    TFormatSettings us = TFormatSettings::CLocale();
    us.DateSeparator = "/";
    us.ShortDateFormat = "m/d/yyyy";
    us.LongDateFormat = "dddd, mmmm d, yyyy";
    us.LongTimeFormat = "h:nn:ss AM/PM";
    TScopedFormatSettings scoped(us);
    TAccessDateTime d;
    ASSERT_TRUE(ParseCanonicalDateTime("2024-07-04 15:06:07", d));
    EXPECT_EQ(FormatAccessDate(d, "General Date"), "7/4/2024 3:06:07 PM");
    EXPECT_EQ(FormatAccessDate(d, "Long Date"), "Thursday, July 4, 2024");
    EXPECT_EQ(FormatAccessDate(d, "dd/mm/yy"), "04/07/24");
    test::TAccessSqlTestDb db;
    // CDate reads text in the regional order; #literals# are always month first.
    EXPECT_EQ(db.Value("SELECT CDate('4/7/2024'), #4/7/2024#"),
              "2024-04-07 00:00:00|2024-04-07 00:00:00");
    TFormatSettings de = us;
    de.ShortDateFormat = "dd.mm.yyyy";
    de.DecimalSeparator = ",";
    de.ThousandSeparator = ".";
    // SetFormatSettings replaces the settings while scoped is still alive; day-first short dates
    // make '4.7.2024' the 4th of July, the literal stays April 7, and Standard groups with '.' and
    // marks decimals with ','.
    SetFormatSettings(de);
    EXPECT_EQ(db.Value("SELECT CDate('4.7.2024'), #4/7/2024#, Format(1234.5, 'Standard')"),
              "2024-07-04 00:00:00|2024-04-07 00:00:00|1.234,50");
}

// Time-only texts fall on day zero, 1899-12-30; the two-digit year 30 reads as 1930; the rejected
// texts include impossible dates, hour 25, 13:00 PM and the years 99 and 10000, outside 100 to
// 9999.
TEST(AccessDateTextTest, ParsesAccessForms) {
    struct TForm {
        const char* Text;
        const char* Expected;
    };
    const TForm forms[] = {
        {"1/31/1995", "1995-01-31 00:00:00"},
        {"1995-01-31", "1995-01-31 00:00:00"},
        {"1995/1/31", "1995-01-31 00:00:00"},
        {"31-Jan-1995", "1995-01-31 00:00:00"},
        {"Jan 31, 1995", "1995-01-31 00:00:00"},
        {"31 january 1995", "1995-01-31 00:00:00"},
        {"1/31/1995 10:30 PM", "1995-01-31 22:30:00"},
        {"12:00 AM", "1899-12-30 00:00:00"},
        {"12:30:15 pm", "1899-12-30 12:30:15"},
        {"7 PM", "1899-12-30 19:00:00"},
        {"0100-01-01", "0100-01-01 00:00:00"},
        {"9999-12-31 23:59:59", "9999-12-31 23:59:59"},
        {"1/31/30", "1930-01-31 00:00:00"},
        {"2020-01-01T08:09:10", "2020-01-01 08:09:10"},
    };
    for (const TForm& form : forms) {
        TAccessDateTime d;
        ASSERT_TRUE(ParseAccessDateText(form.Text, TDateOrder::MonthDayYear, 2000, d)) << form.Text;
        EXPECT_EQ(d.ToText(), form.Expected) << form.Text;
    }
    for (const char* bad : {"", "2/30/2020", "13/13/2020", "25:00", "1/2/3/4", "0099-12-31",
                            "10000-01-01", "hello", "1:2:3:4", "13:00 PM"}) {
        TAccessDateTime d;
        EXPECT_FALSE(ParseAccessDateText(bad, TDateOrder::MonthDayYear, 2000, d)) << bad;
    }
}

// Serials count days from 1899-12-30 with the time as fraction; for negative serials the fraction
// still counts forward from the start of the day, so -1.25 is 1899-12-29 06:00. 2958465
// (9999-12-31) and -657434 are the ends of the range, and one step past either fails.
TEST(AccessDateTextTest, SerialNumbersRoundTripOnBothSidesOfDayZero) {
    const double serials[] = {0, 1, 2.5, -1.25, -2.75, 35000.75, 2958465.999988426, -657434};
    for (double serial : serials) {
        TAccessDateTime d;
        ASSERT_TRUE(TAccessDateTime::FromSerial(serial, d)) << serial;
        EXPECT_NEAR(d.ToSerial(), serial, 1e-5) << serial;
    }
    TAccessDateTime d;
    ASSERT_TRUE(TAccessDateTime::FromSerial(-0.5, d)); // the same moment as 0.5
    EXPECT_EQ(d.ToText(), "1899-12-30 12:00:00");
    // A time that rounds up to midnight moves on to the next day on both sides of day 0.
    ASSERT_TRUE(TAccessDateTime::FromSerial(-1.9999999999, d));
    EXPECT_EQ(d.ToText(), "1899-12-30 00:00:00");
    ASSERT_TRUE(TAccessDateTime::FromSerial(1.9999999999, d));
    EXPECT_EQ(d.ToText(), "1900-01-01 00:00:00");
    EXPECT_FALSE(TAccessDateTime::FromSerial(2958466, d));
    EXPECT_FALSE(TAccessDateTime::FromSerial(-657435, d));
}

// '*' matches any run but the match must reach the end ('abcd' fails 'a*c'); a lone '-' or '?' in
// brackets and ']' outside them are literal, '!' negates, ranges ignore case ('Z' in [a-z]), and a
// reversed range throws; the 5000-character text with several stars checks that a long match
// completes.
TEST(AccessLikeTest, MatchesAccessPatterns) {
    EXPECT_TRUE(AccessLike("", "*"));
    EXPECT_TRUE(AccessLike("abc", "a*c*"));
    EXPECT_FALSE(AccessLike("abcd", "a*c"));
    EXPECT_TRUE(AccessLike("a-b", "a[-]b"));
    EXPECT_TRUE(AccessLike("a]b", "a]b"));
    EXPECT_TRUE(AccessLike("x9", "[!0-9][0-9]"));
    EXPECT_FALSE(AccessLike("99", "[!0-9][0-9]"));
    EXPECT_TRUE(AccessLike("Z", "[a-z]"));
    EXPECT_TRUE(AccessLike("ab?", "ab[?]"));
    EXPECT_FALSE(AccessLike("abc", "ab[?]"));
    EXPECT_TRUE(AccessLike(std::string(5000, 'a') + "b", "*a*a*a*b"));
    EXPECT_THROW(AccessLike("a", "[z-a]"), std::runtime_error);
}

// The last two arguments are the first day of the week and the first-week rule; Friday 2021-01-01
// is in week 1 when the week holding January 1 counts, week 53 of 2020 under the ISO rule, and
// week 52 of 2020 when only the first full week counts.
TEST(AccessCalendarTest, WeekOfYearFollowsTheFirstWeekRule) {
    TAccessDateTime d;
    ASSERT_TRUE(ParseCanonicalDateTime("2021-01-01", d)); // a Friday
    EXPECT_EQ(AccessDatePart(TDateInterval::Week, d, 1, 1), 1);
    EXPECT_EQ(AccessDatePart(TDateInterval::Week, d, 2, 2), 53); // ISO: week 53 of 2020
    EXPECT_EQ(AccessDatePart(TDateInterval::Week, d, 1, 3), 52);
    ASSERT_TRUE(ParseCanonicalDateTime("2021-01-04", d));
    EXPECT_EQ(AccessDatePart(TDateInterval::Week, d, 2, 2), 1);
}

} // namespace
} // namespace tabulex
