/*
 * Tests the workbook layer behind the XLS and XLSX writers: the compact number form and shared
 * string table of the binary format, the pool that numbers distinct texts, the helpers for sheet
 * names and text length, number parsing, and TWorkbook itself. The parameterised Workbook suite
 * runs each case once per extension in a fresh temporary folder. It writes through TWorkbook, then
 * checks the file with the dump from ExcelReadBack, whose lines give the cell, a type letter and
 * the value. Reading a written file back and adding rows below its last row are checked for both
 * formats, as is the inspector that lists a file's sheets.
 */
#include "workbook/Workbook.h"

#include "workbook/ExcelObject.h"
#include "workbook/WorkbookStrings.h"
#include "workbook/WorkbookText.h"
#include "workbook/xls/BiffRecord.h"
#include "workbook/xls/BiffSst.h"
#include "writer/ExcelTestSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

// The encoder must give exactly the listed compact form, or none. Wherever one is listed, decoding
// it must give back the very same double, so no value is stored with a loss.
TEST(BiffRk, NumbersTakeTheCompactFormTheyAllow) {
    struct TCase {
        double Value;
        std::optional<std::uint32_t> Rk;
    };
    const TCase cases[] = {
        {7, 0x401C0000u},            // double with 34 zero low bits
        {1.25, 0x3FF40000u},         // likewise
        {12.34, (1234u << 2) | 3u},  // integer form, times 100
        {1e10, std::nullopt},        // full NUMBER record
        {-3, 0xC0080000u},           // negative double form
        {536870911.5, std::nullopt}, // no exact compact form
        {0.1, (10u << 2) | 3u},      // 10 / 100 gives back exactly 0.1
        {0.123456789, std::nullopt}, // no compact form at all
        {123456.78, (12345678u << 2) | 3u},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(BiffEncodeRk(c.Value), c.Rk) << c.Value;
        if (c.Rk) {
            EXPECT_EQ(BiffDecodeRk(*c.Rk), c.Value) << c.Value;
        }
    }
}

// The texts are long enough that the string table cannot fit in one record and has to spill into
// CONTINUE records. The stream starts with three other bytes, so the writer has to append after
// them rather than write from the start.
TEST(BiffSst, LongTextsSplitAcrossContinueRecordsReadBack) {
    std::vector<std::u16string> texts = {u"short", std::u16string(9000, u'a'),
                                         std::u16string(5000, u'\u00e9') + u"\u4e2d", u"",
                                         std::u16string(20000, u'\u4e2d')};
    std::string stream = "pre";
    TBiffSstWriter writer(stream, 7, static_cast<std::uint32_t>(texts.size()));
    for (const auto& text : texts)
        writer.Add(text);
    writer.Finish();
    std::vector<std::string_view> pieces;
    // The scan begins past the three leading bytes. Each record is a four-byte header, with a
    // little-endian type and a little-endian length, followed by that many bytes of data.
    std::size_t pos = 3;
    while (pos < stream.size()) {
        std::uint16_t type = LoadLe16(stream.data() + pos);
        std::uint16_t length = LoadLe16(stream.data() + pos + 2);
        EXPECT_LE(length, kBiffMaxData);
        // Only the table record and its CONTINUE records are collected. More than four pieces
        // shows that the long texts really were split across records.
        if (type == btSst || type == btContinue)
            pieces.emplace_back(stream.data() + pos + 4, length);
        pos += 4 + length;
    }
    EXPECT_GT(pieces.size(), 4u);
    TBiffSst sst = ParseBiffSst(pieces);
    // Total echoes the 7 handed to the writer, not the five distinct entries.
    EXPECT_EQ(sst.Total, 7u);
    ASSERT_EQ(sst.Entries.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(sst.Entries[i].Text, texts[i]) << i;
}

TEST(WorkbookStrings, EachDistinctTextIsStoredOnce) {
    TWorkbookStrings strings;
    // Add returns the number of the text's first entry. A repeat adds no entry, and the empty text
    // gets an entry like any other.
    EXPECT_EQ(strings.Add("a"), 0u);
    EXPECT_EQ(strings.Add("b"), 1u);
    EXPECT_EQ(strings.Add("a"), 0u);
    EXPECT_EQ(strings.Add(""), 2u);
    for (int i = 0; i < 5000; ++i)
        strings.Add("text " + std::to_string(i % 2000));
    // 5000 adds of 2000 distinct texts, on top of "a", "b" and "", give 2003 entries; the
    // references count every add, 4 + 5000 = 5004.
    EXPECT_EQ(strings.Count(), 2003u);
    EXPECT_EQ(strings.References(), 5004u);
    std::vector<std::string> all;
    strings.ForEach([&](std::string_view text) { all.emplace_back(text); });
    ASSERT_EQ(all.size(), 2003u);
    EXPECT_EQ(all[0], "a");
    EXPECT_EQ(all[2], "");
    // Entries come out in the order they were first added, so "text 1000" follows the three early
    // texts: 3 + 1000 = 1003.
    EXPECT_EQ(all[1003], "text 1000");
}

// The lookup keeps short texts themselves and finds long ones again in the scratch file, or
// among the texts used lately: every path must give a repeated text its first number.
TEST(WorkbookStrings, RepeatedTextsOfEveryLengthKeepTheirNumbers) {
    TWorkbookStrings strings;
    // The texts differ only by one character, a trailing space or a NUL byte, so any lookup that
    // compared them loosely would merge them.
    std::vector<std::string> texts = {"",
                                      "a",
                                      "abcdefg",
                                      "abcdefgh",
                                      "abcdefgh ",
                                      std::string("abcdefg\0", 8),
                                      std::string("\0abcdef", 7),
                                      "abcdef"};
    // More long texts than the recent ones hold, so that some are read back from the file.
    for (int i = 0; i < 10000; ++i)
        texts.push_back("a longer text number " + std::to_string(i));
    texts.push_back(std::string(1000, 'x'));
    texts.push_back(std::string(1000, 'x') + "y");
    for (std::size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(strings.Add(texts[i]), i) << texts[i];
    // Two passes in reverse order add every text again, and each must get back the number it was
    // given first.
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = texts.size(); i-- > 0;)
            ASSERT_EQ(strings.Add(texts[i]), i) << texts[i];
    EXPECT_EQ(strings.Count(), texts.size());
    std::size_t n = 0;
    strings.ForEach([&](std::string_view text) { EXPECT_EQ(text, texts[n++]); });
    EXPECT_EQ(n, texts.size());
}

TEST(WorkbookStrings, PastTheLookupLimitNewTextsStillGetTheirEntries) {
    TWorkbookStrings strings;
    // Two texts of half the limit each fill the bytes the lookup keeps. The worked count: entries
    // for big1, big2, big2 again and "small" give 4 entries and 3 × (big + 1) + 5 bytes.
    std::string big(TWorkbookStrings::MaxRememberedBytes / 2, 'x');
    EXPECT_EQ(strings.Add(big + "1"), 0u);
    EXPECT_EQ(strings.Add(big + "2"), 1u); // beyond the bytes the lookup keeps
    EXPECT_EQ(strings.Add(big + "1"), 0u); // remembered
    EXPECT_EQ(strings.Add(big + "2"), 2u); // not remembered: an entry of its own
    EXPECT_EQ(strings.Add("small"), 3u);
    std::size_t count = 0;
    std::size_t bytes = 0;
    strings.ForEach([&](std::string_view text) {
        ++count;
        bytes += text.size();
    });
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(bytes, 3 * (big.size() + 1) + 5);
}

// Characters that a sheet name cannot hold, tab included, become underscores. Names are compared
// without case, also beyond ASCII. Lengths count UTF-16 units, so "a" plus an emoji is 3. Cutting
// "ab" plus an emoji at 3 keeps "ab" rather than half the emoji. Column letters are zero-based: 0
// is A, 26 is AA.
TEST(WorkbookText, SheetNamesAndTextLengths) {
    EXPECT_EQ(CleanSheetName("Sales/2020: [Q1]?*"), "Sales_2020_ _Q1___");
    EXPECT_EQ(CleanSheetName("'quoted'"), "_quoted_");
    EXPECT_EQ(CleanSheetName("tab\there"), "tab_here");
    EXPECT_TRUE(SameSheetName("Data", "DATA"));
    EXPECT_TRUE(SameSheetName("\xc3\xa4rger", "\xc3\x84RGER")); // ärger, ÄRGER
    EXPECT_FALSE(SameSheetName("Data", "Data2"));
    EXPECT_EQ(WorkbookTextLength("a\xf0\x9f\x98\x80"), 3u); // a and an emoji (two units)
    EXPECT_EQ(CutWorkbookText("ab\xf0\x9f\x98\x80", 3), "ab");
    EXPECT_EQ(ColumnLetters(0), "A");
    EXPECT_EQ(ColumnLetters(25), "Z");
    EXPECT_EQ(ColumnLetters(26), "AA");
    EXPECT_EQ(ColumnLetters(16383), "XFD");
}

// The separator argument sets the decimal mark, so "1.5" fails with ",". Grouping marks, inf and
// nan are refused. 2^53 parses, but the next integer cannot be held exactly in a double and is
// refused, as is a 21-digit number.
TEST(ExcelNumber, ParsesTheReadersNumberTexts) {
    struct TCase {
        const char* Text;
        const char* Separator;
        bool Parses;
        double Value;
    };
    const TCase cases[] = {
        {"12.5", ".", true, 12.5},
        {" -3 ", ".", true, -3},
        {"+4", ".", true, 4},
        {"1,5", ",", true, 1.5},
        {"1.5", ",", false, 0},
        {"1E20", ".", true, 1e20},
        {"2,5E-3", ",", true, 0.0025},
        {"", ".", false, 0},
        {"abc", ".", false, 0},
        {"1,000", ".", false, 0},
        {"inf", ".", false, 0},
        {"nan", ".", false, 0},
        {"9007199254740992", ".", true, 9007199254740992.0},
        {"9007199254740993", ".", false, 0},
        {"123456789012345678901", ".", false, 0},
    };
    for (const TCase& c : cases) {
        double value = 0;
        EXPECT_EQ(ParseExcelNumber(c.Text, c.Separator, value), c.Parses) << c.Text;
        if (c.Parses) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }
}

class Workbook : public ::testing::TestWithParam<std::string> {
protected:
    // Each test gets its own temporary folder, so files from the two extensions never meet.
    TTempDir Dir;
};

// The leading dot is dropped so the instances are named xls and xlsx.
INSTANTIATE_TEST_SUITE_P(Formats, Workbook, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return info.param.substr(1); });

// A new sheet is named Sheet1. "DATA" is refused for the second sheet because "Data" exists and
// names are compared without case, so it stays Sheet2. A 40-character name is cut to 31, and
// FindSheet also ignores case and gives -1 when nothing matches.
TEST_P(Workbook, SheetNamesAreUniqueAndGenerated) {
    TWorkbook book;
    book.SetFileName(Dir / ("book" + GetParam()));
    EXPECT_EQ(book.InsertSheet(0), 0);
    EXPECT_EQ(book.SheetName(0), "Sheet1");
    EXPECT_TRUE(book.SetSheetName(0, "Data"));
    int second = book.InsertSheet(1);
    EXPECT_FALSE(book.SetSheetName(second, "DATA"));
    EXPECT_EQ(book.SheetName(second), "Sheet2");
    EXPECT_TRUE(book.SetSheetName(second, std::string(40, 'n')));
    EXPECT_EQ(book.SheetName(second), std::string(31, 'n'));
    EXPECT_EQ(book.FindSheet("data"), 0);
    EXPECT_EQ(book.FindSheet("missing"), -1);
}

TEST_P(Workbook, RowsGoInOrderAndExistingSheetsTakeRowsOnlyBelowTheirLastRow) {
    std::filesystem::path file = Dir / ("book" + GetParam());
    {
        TWorkbook book;
        book.SetFileName(file);
        book.SetVersion(GetParam() == ".xls" ? TWorkbookVersion::Excel97
                                             : TWorkbookVersion::Excel2007);
        int sheet = book.InsertSheet(0);
        // Arguments are sheet, column, row, all zero-based. Within one row the cells may come in
        // any column order, so B1 is set before A1.
        book.SetCellString(sheet, 1, 0, "b");
        book.SetCellFloat(sheet, 0, 0, 1);
        book.SetCellFloat(sheet, 0, 2, 3);
        // Going back to row 1 after row 2 was written throws a logic_error. A column equal to
        // MaxColumns, one past the last, throws a runtime_error.
        EXPECT_THROW(book.SetCellFloat(sheet, 0, 1, 2), std::logic_error);
        EXPECT_THROW(book.SetCellFloat(sheet, book.MaxColumns(), 3, 1), std::runtime_error);
        EXPECT_EQ(book.LastUsedRow(sheet), 2);
        EXPECT_EQ(book.LastUsedColumn(sheet), 1);
        book.Write();
    }
    // Row 2 holds no cells, so the dump goes straight from B1 to A3.
    EXPECT_EQ(ExcelReadBack("dump", file), "sheet Sheet1\nA1 n 1.0\nB1 s \"b\"\nA3 n 3.0\n");
    TWorkbook book;
    book.SetFileName(file);
    book.Read();
    EXPECT_EQ(book.Version(),
              GetParam() == ".xls" ? TWorkbookVersion::Excel97 : TWorkbookVersion::Excel2007);
    EXPECT_EQ(book.LastUsedRow(0), 2);
    EXPECT_EQ(book.GetCellAsString(0, 1, 0), "b");
    EXPECT_EQ(book.GetCellAsString(0, 0, 2), "3");
    // After Read the existing last row is closed to new cells, but the row below it, A4, can be
    // written.
    EXPECT_THROW(book.SetCellFloat(0, 0, 2, 9), std::runtime_error);
    book.SetCellString(0, 0, 3, "below");
    book.Write();
    EXPECT_EQ(ExcelReadBack("dump", file),
              "sheet Sheet1\nA1 n 1.0\nB1 s \"b\"\nA3 n 3.0\nA4 s \"below\"\n");
}

// A stopped export drops the workbook while its rows are still being written (and, for XLSX,
// compressed by a second thread): nothing is written and nothing fails.
TEST_P(Workbook, AWorkbookDroppedInTheMiddleOfItsRowsWritesNothing) {
    // 60000 rows of four numbers are left unwritten when the workbook goes out of scope without
    // Write; afterwards the file must not exist.
    const std::filesystem::path file = Dir / ("stopped" + GetParam());
    {
        TWorkbook book;
        book.SetFileName(file);
        book.SetVersion(GetParam() == ".xls" ? TWorkbookVersion::Excel97
                                             : TWorkbookVersion::Excel2007);
        const int sheet = book.InsertSheet(0);
        for (int row = 0; row < 60000; ++row)
            for (int column = 0; column < 4; ++column)
                book.SetCellFloat(sheet, column, row, row * 0.5 + column);
    }
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_P(Workbook, TextsKeepLineBreaksControlCharactersAndEscapeLookalikes) {
    std::filesystem::path file = Dir / ("texts" + GetParam());
    TWorkbook book;
    book.SetFileName(file);
    book.SetVersion(GetParam() == ".xls" ? TWorkbookVersion::Excel97 : TWorkbookVersion::Excel2007);
    int sheet = book.InsertSheet(0);
    // Leading and trailing spaces, CR LF, XML special characters and "_x0041_" must all come back
    // literally. Text of exactly MaxTextLength is accepted, one more character throws, and the
    // invalid byte 0xFF reads back as U+FFFD.
    book.SetCellString(sheet, 0, 0, " two\r\nlines ");
    book.SetCellString(sheet, 1, 0, "a & <b> \"c\"");
    book.SetCellString(sheet, 2, 0, "_x0041_ \xe4\xb8\xad \xf0\x9f\x98\x80");
    book.SetCellString(sheet, 3, 0, std::string(TWorkbook::MaxTextLength, 'z'));
    book.SetCellString(sheet, 0, 1, "bad \xff byte");
    EXPECT_THROW(book.SetCellString(sheet, 4, 0, std::string(TWorkbook::MaxTextLength + 1, 'z')),
                 std::runtime_error);
    book.Write();
    std::string dump = ExcelReadBack("dump", file);
    EXPECT_NE(dump.find("A1 s \" two\\r\\nlines \"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("B1 s \"a & <b> \\\"c\\\"\"\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("C1 s \"_x0041_ \xe4\xb8\xad \xf0\x9f\x98\x80\"\n"), std::string::npos)
        << dump;
    // Only the start of the longest text is checked, which keeps a failure message from printing
    // all of it.
    EXPECT_NE(dump.find("D1 s \"zzzz"), std::string::npos);
    EXPECT_NE(dump.find("A2 s \"bad \xef\xbf\xbd byte\"\n"), std::string::npos) << dump;
}

// RowCount includes the heading row, so two data rows give 3. TotalRows sums the rows of all three
// sheets: 3 + 2 + 2.
TEST_P(Workbook, InspectorListsSheetsWithRowsAndTheirFirstRow) {
    std::filesystem::path file = Dir / ("inspect" + GetParam());
    TExcelRun first;
    first.Names = {"ID", "Name"};
    first.Types = {ftInteger, ftWideString};
    first.Rows = {{"1", "a"}, {"2", "b"}};
    ASSERT_TRUE(first.Into(file, ExcelOptions("Data", "Replace"))) << first.Failure;
    TExcelRun second = first;
    second.Names = {"Code", "Text"};
    ASSERT_TRUE(second.Into(file, ExcelOptions("Other", "Replace", 2))) << second.Failure;
    TNativeExcelObject inspector;
    inspector.ReadFile(file.string());
    EXPECT_EQ(inspector.SheetNames(), (std::vector<std::string>{"Data", "Other", "Other_2"}));
    ASSERT_EQ(inspector.Sheets.size(), 3u);
    EXPECT_EQ(inspector.Sheets[0].RowCount, 3);
    EXPECT_EQ(inspector.Sheets[0].FirstRow, (std::vector<std::string>{"ID", "Name"}));
    EXPECT_EQ(inspector.Sheets[1].FirstRow, (std::vector<std::string>{"Code", "Text"}));
    EXPECT_EQ(inspector.TotalRows, 3 + 2 + 2);

    std::filesystem::path bad = Dir / ("bad" + GetParam());
    // A file that starts with a zip signature and then breaks off must make ReadFile throw instead
    // of returning.
    WriteBytes(bad, "PK\x03\x04 broken");
    try {
        inspector.ReadFile(bad.string());
        ADD_FAILURE() << "a broken file was read";
    } catch (const std::exception& e) {
        // rfind with a start of 0 only matches at the very beginning, so this checks that the
        // message starts with the text naming the file.
        EXPECT_EQ(std::string(e.what()).rfind(
                      "Can not read file \"" + bad.string() + "\" as Excel file: ", 0),
                  0u)
            << e.what();
    }
}

} // namespace
} // namespace tabulex::test
