/*
 * Unit tests of the value conversions that turn stored Access bytes into text: day serials and
 * date text, extended date text, doubles, currency and decimal magnitudes, GUIDs, UTF-16 and
 * compressed text, and the property blob parser. Each test builds its inputs in place and compares
 * the appended text exactly, so a change in rounding, digit count or separators fails at once.
 * Small helpers chain a decode and a format, so a refused decode shows as a marker string and not
 * as text formatted from a default value.
 */
#include "db/mdb/DbValue.h"

#include "db/mdb/MdbProperties.h"
#include "db/mdb/MdbValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace tabulex {
namespace {

// Decodes and formats in one step; "<invalid>" marks a serial that DateTimeFromSerial refuses, so
// a refused value is never formatted.
std::string SerialText(double serial) {
    TDbDateTime value;
    if (!DateTimeFromSerial(serial, value))
        return "<invalid>";
    std::string text;
    AppendDateTimeText(text, value);
    return text;
}

// The whole part picks the day and the fraction always adds time forward, so -1.25 is day -1
// (1899-12-29) plus 0.25 of a day, 06:00, and not 18:00 of the day before.
TEST(DbValue, DecodesAccessDaySerialsOnBothSidesOfDayZero) {
    struct TCase {
        double Serial;
        const char* Text;
    } cases[] = {
        {0, "1899-12-30 00:00:00"},
        {1.5, "1899-12-31 12:00:00"},
        {-1.25, "1899-12-29 06:00:00"}, // before day 0 the fraction still runs forward
        {-0.5, "1899-12-30 12:00:00"},
        {-36522, "1800-01-01 00:00:00"},  // before 1900
        {-657434, "0100-01-01 00:00:00"}, // the first day Access accepts
        {2958465.999988426, "9999-12-31 23:59:59"},
        {27293.999999999, "1974-09-22 00:00:00"}, // rounds up to the next day
        {43831.0000115741, "2020-01-01 00:00:01"},
        {43831.5000057870, "2020-01-01 12:00:00.5"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(SerialText(c.Serial), c.Text) << c.Serial;
    // NaN and serials past both ends listed above (9999-12-31 and 0100-01-01) must be refused.
    EXPECT_EQ(SerialText(std::numeric_limits<double>::quiet_NaN()), "<invalid>");
    EXPECT_EQ(SerialText(1e12), "<invalid>");
    EXPECT_EQ(SerialText(-3e6), "<invalid>");
}

// Seven fraction digits survive a parse and format round trip, and Fraction holds them as one
// integer.
TEST(DbValue, ReadsItsOwnDateText) {
    TDbDateTime value;
    ASSERT_TRUE(ParseDateTimeText("1765-06-14 12:45:00.1234567", value));
    EXPECT_EQ(value.Year, 1765);
    EXPECT_EQ(value.Fraction, 1234567);
    std::string text;
    AppendDateTimeText(text, value);
    EXPECT_EQ(text, "1765-06-14 12:45:00.1234567");
    // A date without a time still gets its day serial; 2020 is a leap year, so its February 29
    // parses, while 2021's is refused.
    ASSERT_TRUE(ParseDateTimeText("2020-02-29", value));
    EXPECT_DOUBLE_EQ(value.Serial, 43890);
    EXPECT_FALSE(ParseDateTimeText("2021-02-29 00:00:00", value));
    EXPECT_FALSE(ParseDateTimeText("abc", value));
}

TEST(DbValue, DecodesExtendedDateTimeText) {
    const std::string stored = "0000000000000737954:0000000819123456789:7";
    TDbDateTime value;
    ASSERT_TRUE(DecodeExtendedDateTime(reinterpret_cast<const std::uint8_t*>(stored.data()),
                                       stored.size(), value));
    std::string text;
    AppendDateTimeText(text, value);
    EXPECT_EQ(text, "2021-06-14 22:45:12.3456789");
    EXPECT_EQ(value.Fraction, 3456789);
    const std::string early = "0000000000000036323:0000000459001234567:7";
    ASSERT_TRUE(DecodeExtendedDateTime(reinterpret_cast<const std::uint8_t*>(early.data()),
                                       early.size(), value));
    text.clear();
    AppendDateTimeText(text, value);
    EXPECT_EQ(text, "0100-06-14 12:45:00.1234567");
    // A letter among the digits must make decoding fail and not yield a partial value.
    const std::string bad = "00000000000000X6323:0000000459001234567:7";
    EXPECT_FALSE(DecodeExtendedDateTime(reinterpret_cast<const std::uint8_t*>(bad.data()),
                                        bad.size(), value));
}

// Shortest exact text: exponent form from 1E+15 up, plain digits below it, exponent form again for
// 1.5E-7, and negative zero as "0".
TEST(DbValue, FormatsNumbersExactly) {
    struct TCase {
        double Value;
        const char* Text;
    } cases[] = {{0.1, "0.1"},         {-2.5, "-2.5"},
                 {1e15, "1E+15"},      {123456789012345.0, "123456789012345"},
                 {0.00001, "0.00001"}, {1.5e-7, "1.5E-7"},
                 {-0.0, "0"}};
    for (const TCase& c : cases) {
        std::string text;
        AppendDouble(text, c.Value);
        EXPECT_EQ(text, c.Text);
    }
    std::string single;
    AppendDouble(single, FloatToDouble(0.15f));
    EXPECT_EQ(single, "0.15"); // not 0.150000005960464
    // The widened double itself equals 0.15, not only its text.
    EXPECT_EQ(FloatToDouble(0.15f), 0.15);
}

// Currency is an int64 counted in ten-thousandths: 35000 is 3.5 and -5 is -0.0005. The minimum is
// checked because its magnitude has no positive int64 counterpart.
TEST(DbValue, KeepsEveryDigitOfCurrencyAndDecimal) {
    std::string text;
    AppendCurrencyText(text, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(text, "922337203685477.5807");
    text.clear();
    AppendCurrencyText(text, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(text, "-922337203685477.5808");
    text.clear();
    AppendCurrencyText(text, 35000);
    EXPECT_EQ(text, "3.5");
    text.clear();
    AppendCurrencyText(text, -5);
    EXPECT_EQ(text, "-0.0005");

    // 28 digits, scale 10: sign byte, then four little-endian words, most significant first.
    unsigned __int128 magnitude = 1;
    for (int i = 0; i < 27; ++i)
        magnitude *= 10;
    // 9 times 10^27 plus 123 gives 28 digits, the largest count checked here.
    magnitude = magnitude * 9 + 123; // 9000000000000000000000000123
    // Only the sign byte is set before the words are filled; the expected text shows this sign
    // byte as negative.
    std::uint8_t stored[17] = {0x80};
    for (int word = 0; word < 4; ++word) {
        // Word 0 takes bits 96 to 127 of the magnitude, word 3 the lowest 32 bits.
        const auto part = static_cast<std::uint32_t>(magnitude >> (32 * (3 - word)));
        std::memcpy(stored + 1 + 4 * word, &part, 4);
    }
    text.clear();
    // Scale 10 puts the point ten digits from the right: 18 digits before it, 10 after.
    ASSERT_TRUE(AppendDecimalText(text, stored, sizeof stored, 10));
    EXPECT_EQ(text, "-900000000000000000.0000000123");
    // Trailing zeros after the point ("12.3400" gives 4) and leading zeros ("0.00012" gives 2) do
    // not count.
    EXPECT_EQ(SignificantDigits(text), 28);
    EXPECT_EQ(SignificantDigits("12.3400"), 4);
    EXPECT_EQ(SignificantDigits("0.00012"), 2);
}

// The digits of a magnitude are taken in 64-bit steps once it fits there: both sides of
// that boundary, with scales that put the point inside, before and after the digits.
TEST(DbValue, ScaledDecimalsAcrossThe64BitBoundary) {
    const unsigned __int128 top = UINT64_MAX;
    struct TCase {
        unsigned __int128 Magnitude;
        int Scale;
        bool Negative;
        const char* Text;
    };
    // top + 1 at scale 5 splits 20 digits into 15 and 5; top * 10 at scale 22 has 21 digits, so
    // "0.0" leads; zero never gets a minus sign; the full 128-bit value at scale 38 leaves one
    // digit before the point.
    const TCase cases[] = {
        {top, 0, false, "18446744073709551615"},
        {top + 1, 0, true, "-18446744073709551616"},
        {top + 1, 5, false, "184467440737095.51616"},
        {(top + 1) * 100000, 5, false, "18446744073709551616"},
        {top * 10, 22, false, "0.018446744073709551615"},
        {1, 3, true, "-0.001"},
        {0, 4, true, "0"},
        {~static_cast<unsigned __int128>(0), 38, false, "3.40282366920938463463374607431768211455"},
    };
    for (const TCase& c : cases) {
        // The leading "x" proves the function appends and keeps what the string already held.
        std::string text = "x";
        AppendScaledDecimal(text, c.Negative, c.Magnitude, c.Scale);
        EXPECT_EQ(text, std::string("x") + c.Text) << c.Text;
    }
}

// The bytes stored for calculated Decimal results (as Jackcess writes and reads them): the
// value's own scale, a sign byte, then the high 32 and low 64 bits of the magnitude.
TEST(DbValue, DecodesCalculatedDecimalResults) {
    struct TCase {
        const char* Hex;
        const char* Text;
    };
    const TCase cases[] = {
        {"0e001200eb35fd034ef338be917a796d", "1234567890.123456789012345678"},
        {"0e000080000000000100000000000000", "-1"},
        {"0e000400000000003930000000000000", "1.2345"},
        {"0e001c00ffffffffffffffffffffffff", "7.9228162514264337593543950335"},
    };
    for (const TCase& c : cases) {
        std::uint8_t stored[16];
        // Each pair of hex characters becomes one byte.
        for (int i = 0; i < 16; ++i)
            stored[i] =
                static_cast<std::uint8_t>(std::stoi(std::string(c.Hex + 2 * i, 2), nullptr, 16));
        std::string text;
        ASSERT_TRUE(AppendCalculatedDecimalText(text, stored, sizeof stored));
        EXPECT_EQ(text, c.Text) << c.Hex;
    }
    std::string text;
    // A length one short of the 16 bytes must be refused, even with no buffer given.
    EXPECT_FALSE(AppendCalculatedDecimalText(text, nullptr, 15));
}

TEST(DbValue, ShowsGuidsLikeAccess) {
    // The first three groups are shown with their stored bytes reversed (78 56 34 12 gives
    // 12345678); the last eight bytes are shown in stored order.
    const std::uint8_t stored[16] = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12, 0x78, 0x56,
                                     0x9A, 0xBC, 0xDE, 0xF0, 0x01, 0x23, 0x45, 0x67};
    std::string text;
    AppendGuidText(text, stored);
    EXPECT_EQ(text, "{12345678-1234-5678-9ABC-DEF001234567}");
}

TEST(DbValue, DecodesTextOutsideTheBasicPlaneAndCompressedText) {
    // "a😀" as UTF-16LE: the emoji is a surrogate pair.
    const std::uint8_t emoji[] = {0x61, 0x00, 0x3D, 0xD8, 0x00, 0xDE};
    std::string text;
    // 0x0061 gives "a"; the pair D83D DE00 joins into one code point, written as four UTF-8 bytes.
    AppendJetText(text, emoji, sizeof emoji);
    EXPECT_EQ(text, "a\xF0\x9F\x98\x80");
    // A lone surrogate is not valid UTF-16: it becomes U+FFFD instead of breaking UTF-8.
    const std::uint8_t lone[] = {0x3D, 0xD8, 0x62, 0x00};
    text.clear();
    AppendJetText(text, lone, sizeof lone);
    EXPECT_EQ(text, "\xEF\xBF\xBD"
                    "b");
    // Compressed: FF FE, one byte per character, a zero byte switches to two-byte units.
    const std::uint8_t compressed[] = {0xFF, 0xFE, 'a', 'b', 0x00, 0xAC, 0x20, 0x00, 'c'};
    text.clear();
    // After the zero byte, AC 20 is the unit U+20AC (three UTF-8 bytes); the next zero byte
    // switches back, so 'c' is one byte.
    AppendJetText(text, compressed, sizeof compressed);
    EXPECT_EQ(text, "ab\xE2\x82\xAC"
                    "c");
    text.clear();
    // A null pointer with length zero appends nothing.
    AppendJetText(text, nullptr, 0);
    EXPECT_EQ(text, "");
}

TEST(DbValue, PropertyParserStopsAtRecordsItCannotRead) {
    // Adapts AppendUtf16Le to the decoder the parser calls for each name and text.
    auto decode = [](std::string& out, const std::uint8_t* p, std::size_t n) {
        AppendUtf16Le(out, p, n);
    };
    // "MR2\0", then a chunk whose length is zero: it would never advance.
    const std::uint8_t looping[] = {'M', 'R', '2', 0, 0, 0, 0, 0, 0x80, 0};
    EXPECT_TRUE(TMdbProperties::Parse(looping, sizeof looping, decode).Blocks().empty());
    // A names chunk longer than the blob.
    const std::uint8_t cut[] = {'M', 'R', '2', 0, 0xFF, 0, 0, 0, 0x80, 0, 4, 0};
    EXPECT_TRUE(TMdbProperties::Parse(cut, sizeof cut, decode).Blocks().empty());
    // A well-formed blob: names ["Required"], one block "col" with Required = true.
    std::vector<std::uint8_t> blob = {'M', 'R', '2', 0};
    auto put16 = [&blob](unsigned v) {
        blob.push_back(static_cast<std::uint8_t>(v));
        blob.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](unsigned v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto putText = [&](const std::string& s) {
        put16(static_cast<unsigned>(s.size() * 2));
        for (char c : s)
            put16(static_cast<unsigned char>(c));
    };
    // Chunk length: 4 for itself, 2 for the type, 2 for the name's length and 16 for "Required" in
    // UTF-16.
    put32(6 + 2 + 16);
    // Type 0x80, as in both broken blobs above, holds the names.
    put16(0x80);
    putText("Required");
    // Block chunk length: its 6-byte head, a 4-byte inner length, "col" with its 2-byte length (2
    // + 6) and one 9-byte record.
    put32(6 + 4 + 2 + 6 + 9);
    put16(0x00);
    put32(4 + 2 + 6 + 9);
    putText("col");
    // Record of 9 bytes: its 2-byte length, a zero byte, the type, a 2-byte name index, a 2-byte
    // value length and one value byte.
    put16(9);
    blob.push_back(0);
    blob.push_back(0x01); // Yes/No
    put16(0);             // name index
    put16(1);
    blob.push_back(1);
    const auto properties = TMdbProperties::Parse(blob.data(), blob.size(), decode);
    // Block and property names match in any letter case, and a Yes/No value of 1 reads as "True".
    EXPECT_EQ(properties.Value("COL", "required"), "True");
    EXPECT_FALSE(properties.Has("col", "DefaultValue"));
}

} // namespace
} // namespace tabulex
