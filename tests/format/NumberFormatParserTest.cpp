#include "format/NumberFormatParser.h"

#include "platform/RegionalSettings.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

struct TNumberCase {
    const char* Text;
    TNumberFormat Point; // detected under a "." locale
    TNumberFormat Comma; // detected under a "," locale
    const char* Plain;   // the plain (SQL) form under the "." locale
};

TEST(NumberFormatParserTest, DetectsAndNormalisesUnderBothSeparators) {
    const TNumberCase cases[] = {
        {"1,5", nfNethedland, nfNethedland, "1.5"},
        {"1.234,56", nfNethedland, nfNethedland, "1234.56"},
        {"12-", nfNethedland, nfNethedland, "-12"},
        {"1,234", nfNormal, nfNethedland, "1234"},
        {"0,125", nfNethedland, nfNethedland, "0.125"},
        {"1,234,567", nfNormal, nfNormal, "1234567"},
        {"1F", nfHex, nfHex, "31"},
        {"1f", nfNormal, nfNormal, nullptr},
        {"123", nfNormal, nfNormal, "123"},
        {"1E20", nfNormal, nfNormal, "1E20"},
        {"2E5", nfNormal, nfNormal, "2E5"},
        {"1E-20", nfNormal, nfNormal, "1E-20"},
        {"1,5E-20", nfNethedland, nfNethedland, "1.5E-20"},
        {"US$12.50", nfDollar, nfDollar, "12.50"},
        {"$1,000", nfDollar, nfNethedland, "1000"},
        {"NumberLong(42)", nfNumberLong, nfNumberLong, "42"},
        {"NumberInt(7)", nfNumberInt, nfNumberInt, "7"},
        {"否", nfBoolean, nfBoolean, "0"},
        {"是", nfBoolean, nfBoolean, "1"},
        {"Y", nfBoolean, nfBoolean, "1"},
        {" False ", nfBoolean, nfBoolean, "0"},
        {"'12'", nfNormal, nfNormal, "12"},
        {"\"3.5\"", nfNormal, nfNormal, "3.5"},
    };
    const TNumberFormatParser point(".");
    const TNumberFormatParser comma(",");
    for (const TNumberCase& c : cases) {
        EXPECT_EQ(point.DetectNumberFormat(c.Text), c.Point) << c.Text;
        EXPECT_EQ(comma.DetectNumberFormat(c.Text), c.Comma) << c.Text;
        if (c.Plain) {
            EXPECT_EQ(point.NormalizeNumber(c.Text, c.Point, "SQL"), c.Plain) << c.Text;
        }
    }
    EXPECT_EQ(comma.NormalizeNumber("1,234", nfNethedland, "SQL"), "1.234");
}

TEST(NumberFormatParserTest, TakesTheRegionalSeparator) {
    TFormatSettings settings = TFormatSettings::CLocale();
    settings.DecimalSeparator = ",";
    TScopedFormatSettings scope(settings);
    EXPECT_EQ(TNumberFormatParser().LocaleDecimalSeparator(), ",");
    EXPECT_EQ(TNumberFormatParser().DetectNumberFormat("1,234"), nfNethedland);
}

TEST(NumberFormatParserTest, LocaleForm) {
    const TNumberFormatParser comma(",");
    EXPECT_EQ(comma.NormalizeNumber("1,5", nfNethedland, "DB"), "1,5");
    EXPECT_EQ(comma.NormalizeNumber("1.5", nfNormal, "DB"), "1,5");
    const TNumberFormatParser point(".");
    EXPECT_EQ(point.NormalizeNumber("1,234", nfNormal, "DB"), "1234");
    EXPECT_EQ(point.NormalizeNumber("1,5", nfNethedland, "DB"), "1.5");
}

TEST(NumberFormatParserTest, PlainFormIsAlwaysANumber) {
    const TNumberFormatParser point(".");
    for (const char* text : {"1 OR 1=1", "5); drop table t; --", "abc", "", "1f", "NaN"}) {
        EXPECT_THROW(point.NormalizeNumber(text, point.DetectNumberFormat(text), "SQL"),
                     std::runtime_error)
            << text;
    }
    try {
        point.NormalizeNumber("1 OR 1=1", nfNormal, "SQL");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "'1 OR 1=1' is not a valid number");
    }
}

TEST(NumberFormatParserTest, HexBeyondSixtyFourBitsFails) {
    const TNumberFormatParser p(".");
    EXPECT_EQ(p.NormalizeNumber("7FFFFFFFFFFFFFFF", nfHex, "SQL"), "9223372036854775807");
    EXPECT_THROW(p.NormalizeNumber("8000000000000000", nfHex, "SQL"), std::runtime_error);
    EXPECT_THROW(p.NormalizeNumber("1FFFFFFFFFFFFFFFFFFFF", nfHex, "SQL"), std::runtime_error);
}

TEST(NumberFormatParserTest, FieldFormatNeverChangesAValue) {
    // Under a comma locale a first value of 5 must not make 1,5 read as 15.
    const TNumberFormatParser comma(",");
    TNumberFormat field = nfUndefined;
    EXPECT_EQ(comma.NormalizeFieldNumber("5", field), "5");
    EXPECT_EQ(field, nfNormal);
    EXPECT_EQ(comma.NormalizeFieldNumber("1,5", field), "1.5");
    EXPECT_EQ(comma.NormalizeFieldNumber("1,234", field), "1.234");
    EXPECT_EQ(comma.NormalizeFieldNumber("-0,5", field), "-0.5");
    EXPECT_EQ(comma.NormalizeFieldNumber("1,5E20", field), "1.5E20");
    EXPECT_EQ(field, nfNormal);

    // Under a point locale the field's form still settles the ambiguous thousands comma.
    const TNumberFormatParser point(".");
    field = nfUndefined;
    EXPECT_EQ(point.NormalizeFieldNumber("1,234,567", field), "1234567");
    EXPECT_EQ(point.NormalizeFieldNumber("1,234", field), "1234");
    EXPECT_EQ(point.NormalizeFieldNumber("2,5", field), "2.5");

    // A decimal-comma field keeps grouping points but reads a lone decimal point as one.
    field = nfUndefined;
    EXPECT_EQ(point.NormalizeFieldNumber("1.234,5", field), "1234.5");
    EXPECT_EQ(field, nfNethedland);
    EXPECT_EQ(point.NormalizeFieldNumber("12.345.678", field), "12345678");
    EXPECT_EQ(point.NormalizeFieldNumber("1.5", field), "1.5");
    EXPECT_EQ(point.NormalizeFieldNumber("7", field), "7");

    // 1E20 is never read as the hexadecimal 7712, not even in a hexadecimal field.
    field = nfUndefined;
    EXPECT_EQ(point.NormalizeFieldNumber("1E20", field), "1E20");
    EXPECT_EQ(field, nfNormal);
    field = nfUndefined;
    EXPECT_EQ(point.NormalizeFieldNumber("FF", field), "255");
    EXPECT_EQ(field, nfHex);
    EXPECT_EQ(point.NormalizeFieldNumber("1E20", field), "1E20");
    EXPECT_EQ(point.NormalizeFieldNumber("10", field), "16");
}

TEST(NumberFormatParserTest, Names) {
    EXPECT_EQ(NumberFormatName(nfNethedland), "nfNethedland");
    EXPECT_EQ(NumberFormatName(nfNormal), "nfNormal");
    EXPECT_EQ(NumberFormatName(nfUndefined), "nfUndefined");
}

} // namespace
} // namespace tabulex
