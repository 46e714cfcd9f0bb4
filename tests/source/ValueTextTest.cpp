#include "source/ValueText.h"

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace tabulex {
namespace {

// The general float text as printf's "%.14e" gives its digits: the oracle that the writer
// must match byte for byte, on values that print plainly and in exponent form.
std::string PrintfGeneralFloat(double value, const std::string& separator) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.14e", value);
    char* e = std::strchr(buffer, 'e');
    const int exponent = std::atoi(e + 1);
    *e = '\0';
    const bool negative = buffer[0] == '-';
    std::string digits;
    for (const char* p = buffer + (negative ? 1 : 0); *p; ++p)
        if (*p != '.')
            digits.push_back(*p);
    digits.erase(digits.find_last_not_of('0') + 1);
    std::string out = negative ? "-" : "";
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0)
            return out + "0" + separator + std::string(-exponent - 1, '0') + digits;
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits)
            return out + digits + std::string(intDigits - digits.size(), '0');
        return out + digits.substr(0, intDigits) + separator + digits.substr(intDigits);
    }
    out += digits[0];
    if (digits.size() > 1)
        out += separator + digits.substr(1);
    return out + "E" + std::to_string(exponent);
}

std::string GeneralFloat(double value, const std::string& separator = ".") {
    std::string text;
    TValueText::AppendGeneralFloat(text, value, separator);
    return text;
}

TEST(ValueTextTest, GeneralFloatTexts) {
    struct TCase {
        double Value;
        const char* Text;
    };
    const TCase cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {0.25, "0.25"},
        {-1234.5, "-1234.5"},
        {0.1 + 0.2, "0.3"},
        {1e15, "1E15"},
        {123456789012345.0, "123456789012345"},
        {0.00001, "0.00001"},
        {0.000001234, "1.234E-6"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {5e-324, "4.94065645841247E-324"},
        {2.5e-15, "2.5E-15"},
        {0.5e15, "500000000000000"},
        {NAN, "NAN"},
        {-INFINITY, "-INF"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GeneralFloat(c.Value), c.Text) << c.Text;
    EXPECT_EQ(GeneralFloat(-3.75, ","), "-3,75");
}

TEST(ValueTextTest, GeneralFloatMatchesPrintfOnManyValues) {
    // Every bit pattern class: random doubles of all exponents, and values near the decimal
    // halfway points where rounding to 15 digits is decided.
    std::mt19937_64 random(31);
    for (int i = 0; i < 200000; ++i) {
        double value = 0;
        if (i % 2 == 0) {
            const std::uint64_t bits = random();
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value))
                continue;
        } else {
            value = static_cast<double>(random() % 100000000000000000ull) /
                    std::pow(10.0, static_cast<int>(random() % 40) - 10);
        }
        ASSERT_EQ(GeneralFloat(value, ","), PrintfGeneralFloat(value, ",")) << value;
    }
}

// A table read hands its texts and integers to the writers as the query's own text, with no
// copy; the other types are formatted. Either way the text is the one Format writes.
TEST(ValueTextTest, TextIsFormatWithoutCopyingTheQuerysOwnText) {
    TDbConnection connection;
    connection.SetDatabase(test::TestTables().string());
    connection.Open();
    TDbQuery query(connection);
    query.SetSql("SELECT * FROM Table1");
    query.Open();
    const TValueText texts;
    std::string buffer;
    std::string formatted;
    int rows = 0;
    for (; !query.Eof(); query.Next(), ++rows) {
        for (int field = 0; field < query.FieldCount(); ++field) {
            SCOPED_TRACE(query.FieldName(field));
            const TFieldType type = query.FieldType(field);
            const std::string_view text = texts.Text(query, field, type, buffer);
            texts.Format(query, field, type, formatted);
            EXPECT_EQ(text, formatted);
            EXPECT_FALSE(text.empty());
            if (query.FieldName(field) == "A" || query.FieldName(field) == "E")
                EXPECT_EQ(text.data(), query.AsText(field).data());
        }
    }
    EXPECT_EQ(rows, 2);
}

} // namespace
} // namespace tabulex
