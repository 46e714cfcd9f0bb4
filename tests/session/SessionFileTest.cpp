/*
 * Tests loading and saving session files through the factory of a TAccessEnvironment opened on the
 * test tables. kTypes holds the keys for four convert types: one table, one query, a table set
 * into one file, and a table set into a folder. Tests write those keys into a temp dir, load and
 * save them, and compare bytes, or read the SQL and destination of an item. Further tests cover
 * legacy key names, delimiter defaults, the recent list, and load errors.
 */
#include "platform/IniFile.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertSession.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "support/AccessSession.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/txt/TxtExportOptions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using ::testing::ElementsAre;

class SessionFile : public ::testing::Test {
protected:
    // The text is written as given into Dir, and the full path is returned.
    std::string Write(const std::string& name, const std::string& text) {
        std::string file = (Dir / name).string();
        WriteBytes(file, text);
        return file;
    }
    std::unique_ptr<TConvertSession> Load(const std::string& file) {
        return Env.Factory.SessionFromFile(file);
    }
    //! The SQL the current item runs and the file it writes.
    std::pair<std::string, std::string> Item(TConvertSession& session, int index) {
        // ConfigOne selects the item, so it must run before the source and destination are read;
        // PrepareConvert builds the reader's Sql.
        session.ConfigOne(index);
        TSourceOptions& source = session.SourceSet().SourceOptions();
        source.PrepareConvert();
        return {source.Reader().Sql, session.DestSet().DestOptions().FileOptions().FileName};
    }

    TTempDir Dir;
    TAccessEnvironment Env{TestTables().string()};
};

// Each row holds a file name and the keys that follow [Unload]; in the Sql value, {<br>} stands
// for a line break that reads back as CR LF.
const char* kTypes[][2] = {
    {"one.uld", "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
                "SourceTable=Table2\r\nColumns=2|1\r\nDestFile=/x/t.csv\r\n"},
    {"one.ulq", "ConvertType=QueryToSelectFile\r\nSourceType=Query\r\nDestType=Xml\r\n"
                "Sql=select * {<br>}from Table1;\r\nDestFile=/x/q.xml\r\n"},
    {"one.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\nDestType=Json\r\n"
                "SelectedItems=Table1,Table3\r\nDestFile=/x/s.json\r\n"},
    {"one.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                "DestType=HtmlSet\r\nSelectedItems=Table1,Table3\r\nDestFolder=/x\r\n"},
};

// The first save may rewrite known keys, but a second load and save must give the same bytes, with
// the hand-written comment and the unknown key still in front and ErrorsToAllow kept.
TEST_F(SessionFile, EachTypeRoundTripsByteForByteKeepingUnknownKeys) {
    for (const auto& [name, keys] : kTypes) {
        std::string file = Write(name, "; written by hand\r\n[Unload]\r\nSomethingNew=keep me\r\n" +
                                           std::string(keys) + "ErrorsToAllow=7\r\n");
        std::unique_ptr<TConvertSession> session = Load(file);
        session->SaveModels(file);
        std::string first = ReadBytes(file);
        Load(file)->SaveModels(file);
        EXPECT_EQ(ReadBytes(file), first) << name;
        EXPECT_EQ(first.find("; written by hand\r\n[Unload]\r\nSomethingNew=keep me\r\n"
                             "ConvertType="),
                  0u)
            << name;
        EXPECT_NE(first.find("\r\nErrorsToAllow=7\r\n"), std::string::npos) << name;
        EXPECT_TRUE(session->Equals(*Load(file))) << name;
    }
}

// SaveToFile keeps the previous content as file.bak and clears the modified flag, and any later
// change sets the flag again.
TEST_F(SessionFile, SaveKeepsTheEarlierFileAsBackup) {
    std::string file = Write("b.uld", std::string("[Unload]\r\n") + kTypes[0][1]);
    std::unique_ptr<TConvertSession> session = Load(file);
    session->MiscOptions().ErrorsToAllow = 3;
    session->SaveToFile(file);
    EXPECT_EQ(ReadBytes(file + ".bak"), std::string("[Unload]\r\n") + kTypes[0][1]);
    EXPECT_FALSE(session->IsModified());
    session->MiscOptions().ErrorsToAllow = 4;
    EXPECT_TRUE(session->IsModified());
}

// Columns=2|1 selects column2 then column1, in that order and bracket-quoted; the set types get
// one item per SelectedItems entry, and the folder type names each file after its table.
TEST_F(SessionFile, EveryTypeNamesTheStatementsAndFilesOfItsItems) {
    auto table = Load(Write("t.uld", std::string("[Unload]\r\n") + kTypes[0][1]));
    EXPECT_EQ(Item(*table, 0),
              std::make_pair(std::string("select [column2],[column1] from [Table2]"),
                             std::string("/x/t.csv")));
    auto query = Load(Write("q.ulq", std::string("[Unload]\r\n") + kTypes[1][1]));
    EXPECT_EQ(Item(*query, 0).first, "select * \r\nfrom Table1");
    auto similar = Load(Write("s.uls", std::string("[Unload]\r\n") + kTypes[2][1]));
    ASSERT_EQ(similar->ItemCount(), 2);
    EXPECT_EQ(Item(*similar, 1).second, "/x/s.json");
    auto folder = Load(Write("a.ula", std::string("[Unload]\r\n") + kTypes[3][1]));
    ASSERT_EQ(folder->ItemCount(), 2);
    auto [sql, dest] = Item(*folder, 1);
    EXPECT_EQ(dest, "/x/Table3.html");
    EXPECT_EQ(sql, "select [a],[b] from [Table3]");
}

// Older key names map onto current ones: Table, DataFile, UseUnicode=1 as the Unicode encoding,
// Delimiter, Header, and quoted SelectedFields; backslashes become slashes, and the non-ASCII byte
// is re-encoded.
TEST_F(SessionFile, LegacyKeysAndWindowsFilesLoad) {
    // A file written on Windows: CR LF, CP1252 text, backslashes in paths, older key names.
    std::string file = Write("legacy.uld", "[Unload]\r\nConvertType=TableToSelectFile\r\n"
                                           "SourceType=Table\r\nDestType=Txt\r\nTable=Table1\r\n"
                                           "DataFile=out\\caf\xE9.txt\r\nUseUnicode=1\r\n"
                                           "Delimiter=TAB\r\nHeader=1\r\n"
                                           "SelectedFields=\"A\", \"C\"\r\n");
    std::unique_ptr<TConvertSession> session = Load(file);
    TFileDestOptions& dest = session->DestSet().DestOptions();
    EXPECT_EQ(dest.FileOptions().FileName, "out/caf\xC3\xA9.txt");
    EXPECT_EQ(dest.FileOptions().Encoding, "Unicode");
    auto& txt = static_cast<TTxtExportOptions&>(dest.ExportOptions());
    EXPECT_EQ(txt.DestDelimiter, "TAB");
    EXPECT_TRUE(txt.DestHeader);
    EXPECT_THAT(session->SourceSet().SourceOptions().SelectedColumnNames, ElementsAre("A", "C"));
}

// Csv gives "," and Tsv gives "TAB", also as set types or as FileType; Txt gives none; an empty
// DestDelimiter stays empty; and an explicit Delimiter wins.
TEST_F(SessionFile, CsvAndTsvWithoutADelimiterKeyUseTheSeparatorTheirNamePromises) {
    const char* const cases[][3] = {
        {"c.uld", "DestType=Csv\r\n", ","},
        {"t.uld", "DestType=Tsv\r\n", "TAB"},
        {"s.ula", "DestType=CsvSet\r\n", ","},
        {"f.ula", "FileType=Tsv\r\n", "TAB"},
        {"x.uld", "DestType=Txt\r\n", ""},
        {"e.uld", "DestType=Csv\r\nDestDelimiter=\r\n", ""},
        {"p.uld", "DestType=Csv\r\nDelimiter=|\r\n", "|"},
    };
    for (const auto& [name, keys, delimiter] : cases) {
        std::string kind = std::string(name).ends_with(".ula")
                               ? "ConvertType=TableSetToSelectFileSet\r\nSelectedItems=Table1\r\n"
                               : "ConvertType=TableToSelectFile\r\nSourceTable=Table1\r\n";
        auto session = Load(Write(name, "[Unload]\r\n" + kind + keys));
        // A folder session hands its format to each item's destination.
        session->ConfigOne(0);
        auto& txt =
            static_cast<TTxtExportOptions&>(session->DestSet().DestOptions().ExportOptions());
        EXPECT_EQ(txt.DestDelimiter, delimiter) << keys;
    }
}

// A relative path goes into the recent list in its full form, and a save puts the new file first,
// ahead of the earlier one.
TEST_F(SessionFile, LoadingOrSavingListsTheSessionByItsFullName) {
    const std::string file = Write("recent.uld", std::string("[Unload]\r\n") + kTypes[0][1]);
    auto session = Load(std::filesystem::relative(file).string());
    EXPECT_EQ(session->RecentList.Entries().at(0), file);
    session->SaveToFile((std::filesystem::relative(file).parent_path() / "saved.uld").string());
    auto entries = session->RecentList.Entries();
    // Only the two newest entries are compared.
    entries.resize(2);
    EXPECT_THAT(entries, ::testing::ElementsAre((Dir.Path() / "saved.uld").string(), file));
}

// FileType alone sets a folder session's convert type, TableSet as the source and the type plus
// "Set" as the destination; the quoted name with a blank counts as one item.
TEST_F(SessionFile, FolderSessionWithOnlyAFileTypeAndQuotedItems) {
    std::string file =
        Write("only.ula", "[Unload]\r\nFileType=Xml\r\nSelectedItems=\"Table 1\",Table2\r\n");
    EXPECT_EQ(TConvertTypeOptions::FileTypeOfSession(file), "Xml");
    std::unique_ptr<TConvertSession> session = Load(file);
    const TConvertTypeOptions& type = session->ConvertTypeOptions();
    EXPECT_EQ(type.ConvertType, "TableSetToSelectFileSet");
    EXPECT_EQ(type.SourceType, "TableSet");
    EXPECT_EQ(type.DestType, "XmlSet");
    EXPECT_EQ(session->ItemCount(), 2);
}

// Fields lists entries split by |, each as name#?#date format#null value; "b#" has only two parts
// and throws, while "b###" loads and stores no null value for b.
TEST_F(SessionFile, BadFieldsEntryFailsAndMissingSectionGivesDefaults) {
    std::string bad = Write("bad.uld", std::string("[Unload]\r\n") + kTypes[0][1] +
                                           "Fields=a##yyyy-mm-dd#N/A|b#\r\n");
    try {
        Load(bad);
        FAIL() << "a Fields entry with two parts loaded";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "TFileDestOptions.LoadFromFile, Parse Fields Error.");
    }
    std::string fields = Write("fields.uld", std::string("[Unload]\r\n") + kTypes[0][1] +
                                                 "Fields=a##yyyy-mm-dd#N/A|b###\r\n");
    std::unique_ptr<TConvertSession> loaded = Load(fields);
    TFileDestOptions& dest = loaded->DestSet().DestOptions();
    EXPECT_THAT(dest.DestColumns, ElementsAre("a", "b"));
    EXPECT_EQ(dest.DateFormats.Value("a"), "yyyy-mm-dd");
    EXPECT_EQ(dest.NullIfs.Value("a"), "N/A");
    EXPECT_FALSE(dest.NullIfs.Contains("b"));

    // A file without an [Unload] section gets defaults: the folder convert type, no items, and 50
    // errors allowed.
    std::string empty = Write("empty.ula", "[Other]\r\nx=1\r\n");
    std::unique_ptr<TConvertSession> session = Load(empty);
    EXPECT_EQ(session->ConvertTypeOptions().ConvertType, "TableSetToSelectFileSet");
    EXPECT_EQ(session->ItemCount(), 0);
    EXPECT_EQ(session->MiscOptions().ErrorsToAllow, 50);
}

// The table name is checked against the database's tables during load, so one holding brackets and
// a semicolon is refused before any statement is built.
TEST_F(SessionFile, CraftedTableNamesNeverBecomeSql) {
    std::string file = Write("evil.uld", "[Unload]\r\nConvertType=TableToSelectFile\r\n"
                                         "SourceType=Table\r\nDestType=Csv\r\n"
                                         "SourceTable=Table1]; drop table [Table2\r\n"
                                         "DestFile=/x/e.csv\r\n");
    try {
        Load(file);
        FAIL() << "a table that does not exist was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(),
                     "Table \"Table1]; drop table [Table2\" does not exist in the database.");
    }
}

} // namespace
} // namespace tabulex::test
