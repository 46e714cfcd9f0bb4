#include "platform/Utf8.h"

#include <gtest/gtest.h>
#include <vector>

namespace tabulex {
namespace {

std::vector<char32_t> CodePoints(std::string_view text) {
    std::vector<char32_t> result;
    for (std::size_t i = 0; i < text.size();)
        result.push_back(NextCodePoint(text, i));
    return result;
}

TEST(Utf8, ReadsEachCharacterAndReplacesEachBadByte) {
    using V = std::vector<char32_t>;
    EXPECT_EQ(CodePoints("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), (V{'a', 0xE9, 0x20AC, 0x1F600}));
    EXPECT_EQ(CodePoints("\xC3"), (V{0xFFFD}));                         // cut short
    EXPECT_EQ(CodePoints("\xC3x"), (V{0xFFFD, 'x'}));                   // no continuation
    EXPECT_EQ(CodePoints("\xC0\xAF"), (V{0xFFFD, 0xFFFD}));             // overlong
    EXPECT_EQ(CodePoints("\xED\xA0\x80"), (V{0xFFFD, 0xFFFD, 0xFFFD})); // a surrogate
    EXPECT_EQ(CodePoints("\xF4\x90\x80\x80"), (V{0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}));
    EXPECT_EQ(CodePoints("\xFF"), (V{0xFFFD}));
}

TEST(Utf8, WritesScalarValuesAndReplacesTheRest) {
    std::string out;
    for (char32_t cp : {U'a', U'\u00E9', U'\u20AC', U'\U0001F600'})
        AppendUtf8(out, cp);
    EXPECT_EQ(out, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    out.clear();
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace tabulex
