/*
 * Tests TCodePageConverter. FromUtf8 appends UTF-8 text converted to a named code page, and ToUtf8
 * converts back. Characters the page lacks and invalid input become '?' and are counted. The file
 * also covers the default page chosen from a locale's language, the process-wide ANSI page setter,
 * and DecodeTextBytes, which tries a BOM first, then valid UTF-8, then the ANSI page.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace tabulex {
namespace {

std::string Encode(TCodePageConverter& converter, std::string_view utf8) {
    // The "<" marker proves that FromUtf8 appends to out rather than replacing it.
    std::string out = "<";
    converter.FromUtf8(utf8, out);
    return out;
}

TEST(CodePageTest, Cp1252RoundTrip) {
    TCodePageConverter cp("CP1252");
    std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC 5 \xC5\x92 \xC3\xBF";
    std::string bytes = Encode(cp, utf8);
    EXPECT_EQ(bytes, "<Caf\xE9 \x80 5 \x8C \xFF");
    // substr(1) drops the "<" marker before converting back.
    EXPECT_EQ(cp.ToUtf8(bytes.substr(1)), utf8);
    EXPECT_EQ(cp.UnmappableCount(), 0);
}

struct TUnmappableCase {
    const char* CodePage;
    std::string Utf8;
    std::string Expected;
    std::int64_t Count;
};

TEST(CodePageTest, CharactersThePageLacksAndInvalidBytesBecomeCountedQuestionMarks) {
    // Each row gives the page, the UTF-8 input, the expected bytes and the count of substitutions.
    // In the UTF-16LE row even the '?' takes two bytes, so the substitute is encoded in the target
    // page, not appended as a raw byte.
    const TUnmappableCase cases[] = {
        {"CP1252", "\xD0\x9F\xD1\x80\xD0\xB8", "???", 3}, // Cyrillic
        {"CP1251",
         "a\xF0\x9F\x98\x80"
         "b",
         "a?b", 1},                                                     // emoji
        {"CP1251", "\xD0\x96 \xE2\x82\xAC \xC3\xA9", "\xC6 \x88 ?", 1}, // é is not Cyrillic
        {"CP1252",
         "a\xFF"
         "b\xC3",
         "a?b?", 2},                                               // invalid and cut UTF-8
        {"CP932", "\xE6\x97\xA5\xF0\x9F\x98\x80", "\x93\xFA?", 1}, // multi-byte page
        {"UTF-16LE", "A\xC3", std::string("A\0?\0", 4), 1},        // not ASCII-based
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.CodePage + (": " + c.Utf8));
        // A fresh converter per row, so each count starts at zero.
        TCodePageConverter converter(c.CodePage);
        EXPECT_EQ(Encode(converter, c.Utf8), "<" + c.Expected);
        EXPECT_EQ(converter.UnmappableCount(), c.Count);
    }
}

TEST(CodePageTest, AsciiPassesUnchangedAndAppends) {
    TCodePageConverter cp("CP1251");
    std::string ascii(100000, 'a');
    ascii += "tail\t\r\n";
    std::string out = "head";
    cp.FromUtf8(ascii, out);
    // Empty input appends nothing.
    cp.FromUtf8("", out);
    EXPECT_EQ(out, "head" + ascii);
    EXPECT_EQ(cp.ToUtf8(ascii), ascii);
    EXPECT_EQ(cp.UnmappableCount(), 0);
    // Long mixed text: the ASCII run before the first other character is copied, the rest
    // goes through the conversion.
    std::string mixed = ascii + "\xD0\x96" + ascii;
    // Cleared because FromUtf8 appends.
    out.clear();
    cp.FromUtf8(mixed, out);
    EXPECT_EQ(out, ascii + "\xC6" + ascii);
}

TEST(CodePageTest, CharactersThatIconvComposesStillConvert) {
    // Vietnamese letters with two marks exist only as a letter and a combining mark.
    TCodePageConverter cp("CP1258");
    // The one precomposed UTF-8 character becomes two bytes, a base letter and a combining mark,
    // and none is counted as unmappable.
    EXPECT_EQ(Encode(cp, "Ti\xE1\xBA\xBFng"), "<Ti\xEA\xECng");
    EXPECT_EQ(cp.UnmappableCount(), 0);
    // Converting back composes the pair again, so the round trip gives the original text.
    EXPECT_EQ(cp.ToUtf8("Ti\xEA\xECng"), "Ti\xE1\xBA\xBFng");
}

TEST(CodePageTest, UndecodableBytesBecomeReplacementCharacters) {
    TCodePageConverter cp("CP1252");
    // An undecodable byte becomes U+FFFD (EF BF BD), and the bytes around it are kept.
    EXPECT_EQ(cp.ToUtf8("a\x81z"), "a\xEF\xBF\xBDz");
    TCodePageConverter sjis("CP932");
    // A lead byte cut off at the end also becomes U+FFFD, after the complete character before it.
    EXPECT_EQ(sjis.ToUtf8("\x93\xFA\x93"), "\xE6\x97\xA5\xEF\xBF\xBD");
}

TEST(CodePageTest, DefaultCodePageFollowsTheLocaleLanguage) {
    // Only the language part decides. The codeset suffix is ignored, C, POSIX and unlisted
    // languages give CP1252, "@latin" moves Serbian to CP1250, and for Chinese the region picks
    // CP936 or CP950.
    const std::pair<const char*, const char*> cases[] = {
        {"en", "CP1252"},          {"de_DE.UTF-8", "CP1252"}, {"C", "CP1252"},
        {"POSIX", "CP1252"},       {"pl_PL", "CP1250"},       {"cs", "CP1250"},
        {"ru_RU.UTF-8", "CP1251"}, {"uk", "CP1251"},          {"sr_RS", "CP1251"},
        {"sr_RS@latin", "CP1250"}, {"el_GR", "CP1253"},       {"tr_TR", "CP1254"},
        {"he_IL", "CP1255"},       {"ar_EG", "CP1256"},       {"lt_LT", "CP1257"},
        {"vi_VN", "CP1258"},       {"th_TH", "CP874"},        {"ja_JP.UTF-8", "CP932"},
        {"zh_CN.UTF-8", "CP936"},  {"zh_TW.UTF-8", "CP950"},  {"zh_HK", "CP950"},
        {"ko_KR", "CP949"},        {"hi_IN", "CP1252"},
    };
    for (const auto& [locale, codePage] : cases)
        EXPECT_EQ(DefaultCodePageForLanguage(locale), codePage) << locale;
}

TEST(CodePageTest, SetAnsiCodePageAcceptsWindowsNumbersAndRefusesUnknownPages) {
    std::string saved = AnsiCodePage();
    // A bare Windows number gets a "CP" prefix. Other valid names are kept, upper-cased.
    SetAnsiCodePage("1251");
    EXPECT_EQ(AnsiCodePage(), "CP1251");
    SetAnsiCodePage("windows-1250");
    EXPECT_EQ(AnsiCodePage(), "WINDOWS-1250");
    // An unknown page throws and leaves the current page as it was.
    EXPECT_THROW(SetAnsiCodePage("CP99999"), std::runtime_error);
    EXPECT_EQ(AnsiCodePage(), "WINDOWS-1250");
    SetAnsiCodePage(saved);
}

TEST(CodePageTest, DecodeTextBytesPrefersBomThenUtf8ThenAnsi) {
    std::string saved = AnsiCodePage();
    SetAnsiCodePage("CP1251");
    // "\xC6" is not valid UTF-8, so it is decoded with the CP1251 ANSI page. Valid UTF-8 on the
    // next line passes unchanged.
    EXPECT_EQ(DecodeTextBytes("\xC6"), "\xD0\x96");
    EXPECT_EQ(DecodeTextBytes("\xD0\x96"), "\xD0\x96");
    // A UTF-8 BOM is stripped, and a UTF-16LE BOM switches decoding to UTF-16.
    EXPECT_EQ(DecodeTextBytes("\xEF\xBB\xBFx"), "x");
    EXPECT_EQ(DecodeTextBytes(std::string("\xFF\xFE\x16\x04", 4)), "\xD0\x96");
    SetAnsiCodePage(saved);
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // past U+10FFFF
    EXPECT_TRUE(IsValidUtf8("plain \xF0\x9F\x98\x80"));
}

} // namespace
} // namespace tabulex
