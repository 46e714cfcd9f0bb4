/*
 * Tests the little-endian helpers. Loads work at compile time, as the static_asserts show, and
 * from unsigned char or char pointers at any offset. Stores and appends write the low byte first.
 * Doubles are carried as their IEEE-754 bits.
 */
#include "platform/LittleEndian.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace tabulex {
namespace {

// The last byte has its high bit set, so a load through a signed char must not sign-extend it.
constexpr unsigned char kBytes[8] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8};

static_assert(LoadLe16(kBytes) == 0x0201);
static_assert(LoadLe24(kBytes) == 0x030201);
static_assert(LoadLe32(kBytes) == 0x04030201);
static_assert(LoadLe64(kBytes) == 0xF807060504030201);

TEST(LittleEndian, ReadsTheLowByteFirstFromEveryByteType) {
    const std::string chars(reinterpret_cast<const char*>(kBytes), sizeof(kBytes));
    // Through char, bytes from 0x80 up are negative, yet the result must be the same as through
    // unsigned char.
    EXPECT_EQ(LoadLe16(chars.data() + 6), 0xF807);
    EXPECT_EQ(LoadLe24(chars.data() + 5), 0xF80706u);
    EXPECT_EQ(LoadLe32(chars.data() + 4), 0xF8070605u);
    // Reading from an odd, unaligned offset.
    EXPECT_EQ(LoadLe32(kBytes + 1), 0x05040302u);
}

TEST(LittleEndian, StoresAndAppendsTheSameBytesItReads) {
    unsigned char stored[8] = {};
    StoreLe16(stored, 0xBEEF);
    StoreLe32(stored + 2, 0x12345678);
    // Each value's bytes come out low first and next to each other.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(stored), 6), "\xEF\xBE\x78\x56\x34\x12");
    std::string appended;
    AppendLe16(appended, 0xBEEF);
    AppendLe32(appended, 0x12345678);
    EXPECT_EQ(appended, "\xEF\xBE\x78\x56\x34\x12");
    StoreLe64(stored, 0xF807060504030201);
    EXPECT_EQ(LoadLe64(stored), 0xF807060504030201u);
}

TEST(LittleEndian, CarriesDoublesAsTheirIeeeBits) {
    std::string bytes;
    AppendLeDouble(bytes, 1.5);
    // 1.5 has the bit pattern 0x3FF8000000000000, so the last two bytes are F8 3F.
    EXPECT_EQ(bytes, std::string("\0\0\0\0\0\0\xF8\x3F", 8));
    EXPECT_EQ(LoadLeDouble(bytes.data()), 1.5);
    char stored[8];
    StoreLeDouble(stored, -2.25);
    EXPECT_EQ(LoadLeDouble(stored), -2.25);
}

} // namespace
} // namespace tabulex
