/*
 * Tests TIniFile. It keeps every line of the file and rewrites only the lines of keys whose value
 * changes. Sections and keys match without letter case. Reading accepts UTF-8 with or without a
 * BOM, UTF-16 with a BOM, or the ANSI page. Text() and saving give UTF-8 with CR LF. Saving
 * replaces the file through a rename and keeps its mode. Values are trimmed, kept with their
 * quotes and cut to MaxValueLength characters on read. Line breaks in values, '=' in keys and
 * empty section names are refused.
 */
#include "platform/IniFile.h"

#include "platform/CodePage.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tabulex {
namespace {

using test::ReadBytes;
using test::TTempDir;
using test::WriteBytes;

TEST(IniFileTest, RewriteKeepsOrderAppendsNewKeysAndKeepsOtherLines) {
    TIniFile ini = TIniFile::FromBytes("; made by hand\n"
                                       "[Unload]\n"
                                       "ConvertType=TableToSelectFile\n"
                                       "; the source\n"
                                       "  SourceType = Table  \n"
                                       "not a key line\n"
                                       "\n"
                                       "[SourceDB]\n"
                                       "Server=x.mdb\n");
    // Matched without letter case, the existing line keeps its own spelling of the section and
    // key, and only the value changes.
    ini.WriteString("UNLOAD", "convertTYPE", "QueryToSelectFile");
    // A new key goes after the last key line of its section, before "not a key line".
    ini.WriteString("Unload", "DestType", "Csv");
    ini.WriteString("unload", "SourceType", "Table"); // unchanged: its line stays as written
    // A section not yet present is appended at the end of the file.
    ini.WriteInteger("New", "Count", -7);
    // Every line now ends in CR LF, including lines that came in with LF.
    EXPECT_EQ(ini.Text(), "; made by hand\r\n"
                          "[Unload]\r\n"
                          "ConvertType=QueryToSelectFile\r\n"
                          "; the source\r\n"
                          "  SourceType = Table  \r\n"
                          "DestType=Csv\r\n"
                          "not a key line\r\n"
                          "\r\n"
                          "[SourceDB]\r\n"
                          "Server=x.mdb\r\n"
                          "[New]\r\n"
                          "Count=-7\r\n");
}

TEST(IniFileTest, NamesMatchWithoutLetterCaseAndValuesAreTrimmedButKeepQuotes) {
    // The second [unload] section repeats the name, and only the first section of a name is read
    // or listed.
    TIniFile ini = TIniFile::FromBytes("[Unload]\r\n"
                                       "  DestDelimiter =  \"a;b\"  \r\n"
                                       "Empty=\r\n"
                                       "Num = 42\r\n"
                                       "Bad=12abc\r\n"
                                       "Neg=-3\r\n"
                                       "[unload]\r\n"
                                       "DestDelimiter=second section is not read\r\n");
    // Spaces around the value are trimmed, but the quotes stay.
    EXPECT_EQ(ini.ReadString("UNLOAD", "destdelimiter"), "\"a;b\"");
    EXPECT_TRUE(ini.ValueExists("unload", "EMPTY"));
    // A present but empty value returns "", not the default.
    EXPECT_EQ(ini.ReadString("Unload", "Empty", "dflt"), "");
    EXPECT_EQ(ini.ReadString("Unload", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadInteger("Unload", "num"), 42);
    // Trailing non-digits make the integer invalid, so the default is returned.
    EXPECT_EQ(ini.ReadInteger("Unload", "Bad", 50), 50);
    EXPECT_EQ(ini.ReadInteger("Unload", "Neg"), -3);
    // Any nonzero integer reads as true.
    EXPECT_TRUE(ini.ReadBool("Unload", "Neg"));
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Unload"}));
    EXPECT_EQ(ini.Keys("UNLOAD"),
              (std::vector<std::string>{"DestDelimiter", "Empty", "Num", "Bad", "Neg"}));
}

TEST(IniFileTest, DeleteKeyAndEraseSection) {
    TIniFile ini = TIniFile::FromBytes("[A]\nx=1\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    // Removes x only from the first [A]. w in the later [a] is untouched.
    ini.DeleteKey("a", "X");
    EXPECT_FALSE(ini.ValueExists("A", "x"));
    EXPECT_EQ(ini.ReadString("A", "y"), "2");
    // Erases every section of that name, [A] and [a] alike, as the remaining text shows.
    ini.EraseSection("A");
    EXPECT_EQ(ini.Text(), "[B]\r\nz=3\r\n");
}

TEST(IniFileTest, LongValuesRoundTripAndLongerOnesAreCutOnRead) {
    TTempDir dir;
    // Exactly MaxValueLength characters, which should survive unchanged.
    std::string longest(TIniFile::MaxValueLength, 'x');
    // A leading quote with no closing quote, which must come back as written.
    longest.front() = '"';
    longest.back() = 'z';
    // Characters, not bytes: 614,402 two-byte characters are cut to 614,401 of them.
    std::string tooLong;
    for (std::size_t i = 0; i <= TIniFile::MaxValueLength; ++i)
        tooLong += "\xC3\xA9";
    TIniFile ini;
    ini.WriteString("Unload", "SQL", longest);
    ini.WriteString("Unload", "Other", tooLong);
    ini.SaveAs(dir / "s.ulq");

    TIniFile loaded(dir / "s.ulq");
    EXPECT_EQ(loaded.ReadString("Unload", "SQL"), longest);
    // Cut by one two-byte character, that is, two bytes.
    EXPECT_EQ(loaded.ReadString("Unload", "Other"), tooLong.substr(0, tooLong.size() - 2));
    // The file itself keeps the whole value when other keys are rewritten.
    loaded.WriteString("Unload", "Extra", "1");
    // The cut applies only on read, and a rewrite leaves the long line whole in the file.
    EXPECT_NE(loaded.Text().find(tooLong), std::string::npos);
}

// Writes each UTF-16 unit in the chosen byte order, with no BOM.
std::string Utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes;
    for (char16_t c : text) {
        char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

struct TEncodingCase {
    const char* Name;
    std::string Bytes;
};

TEST(IniFileTest, ReadsBomUtf8AndLegacyAnsiFiles) {
    std::string codePage = AnsiCodePage();
    // The plain CP1252 row is decoded through the ANSI page, so the page is set for the loop and
    // restored after it.
    SetAnsiCodePage("CP1252");
    // The rows mix CR LF, LF-only and CR-only line ends, and all of them must split lines the same
    // way.
    const TEncodingCase cases[] = {
        {"UTF-8", "[S]\r\nName=Caf\xC3\xA9 \xE2\x82\xAC\r\n"},
        {"UTF-8 BOM", "\xEF\xBB\xBF[S]\nName=Caf\xC3\xA9 \xE2\x82\xAC\n"},
        {"UTF-16 LE BOM", "\xFF\xFE" + Utf16(u"[S]\r\nName=Caf\u00E9 \u20AC", true)},
        {"UTF-16 BE BOM", "\xFE\xFF" + Utf16(u"[S]\rName=Caf\u00E9 \u20AC\r\n", false)},
        {"CP1252", "[S]\rName=Caf\xE9 \x80\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TIniFile ini = TIniFile::FromBytes(c.Bytes);
        EXPECT_EQ(ini.ReadString("s", "name"), "Caf\xC3\xA9 \xE2\x82\xAC");
    }
    SetAnsiCodePage(codePage);
}

TEST(IniFileTest, SaveWritesUtf8WithCrLfAtomicallyAndKeepsTheFileMode) {
    TTempDir dir;
    auto path = dir / "session.uld";
    // ANSI bytes with LF line ends.
    WriteBytes(path, "[Unload]\nName=Caf\xE9\n");
    ::chmod(path.c_str(), 0640);
    struct stat before {};
    ::stat(path.c_str(), &before);

    TIniFile ini(path);
    ini.WriteString("Unload", "Table", "\xD0\x96");
    ini.Save();

    // The old ANSI byte is written back as UTF-8, and every line ends in CR LF.
    EXPECT_EQ(ReadBytes(path), "[Unload]\r\nName=Caf\xC3\xA9\r\nTable=\xD0\x96\r\n");
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced by rename, not rewritten in place
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // Only the saved file is left, with no temporary file or backup.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(IniFileTest, MissingFileIsEmptyAndUnwritableFolderThrows) {
    TTempDir dir;
    // A missing file reads as empty rather than throwing.
    TIniFile ini(dir / "none.ini");
    EXPECT_TRUE(ini.Sections().empty());
    ini.WriteString("A", "b", "c");
    EXPECT_THROW(ini.SaveAs(dir / "missing" / "x.ini"), std::runtime_error);
    // A TIniFile without a path has nowhere to save.
    EXPECT_THROW(TIniFile().Save(), std::runtime_error);
}

TEST(IniFileTest, RefusesLineBreaksThatWouldCorruptTheFile) {
    TIniFile ini;
    EXPECT_THROW(ini.WriteString("Unload", "SQL", "select 1\nfrom t"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("Unload", "a=b", "1"), std::invalid_argument);
    EXPECT_THROW(ini.WriteString("", "a", "1"), std::invalid_argument);
    // The refused writes left nothing behind.
    EXPECT_EQ(ini.Text(), "");
}

} // namespace
} // namespace tabulex
