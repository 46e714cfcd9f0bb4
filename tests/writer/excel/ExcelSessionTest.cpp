// The Excel options inside real sessions: session files, one file, several tables into one
// sheet, one workbook per table.
#include "app/ClassRegistry.h"
#include "run/SessionExecutor.h"
#include "session/ConvertSession.h"
#include "support/AccessSession.h"
#include "support/MemorySession.h"
#include "writer/ExcelTestSupport.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

//! Makes sure the session factory can create the Excel classes by name.
void RegisterExcelClasses() {
    // Checking by qualified name first means calling this from every fixture and test registers
    // each class at most once.
    TClassRegistry& registry = TClassRegistry::Instance();
    if (!registry.IsRegistered(TClassRegistry::QualifiedName("ExcelExportOptions")))
        registry.Register<TExcelExportOptions>("ExcelExportOptions");
    if (!registry.IsRegistered(TClassRegistry::QualifiedName("ExcelFolderContainOptions")))
        registry.Register<TExcelFolderContainOptions>("ExcelFolderContainOptions");
}

// A one-column table "N" whose rows hold first through last as decimal text; it is empty when
// first exceeds last.
TMemoryTable Numbers(int first, int last) {
    TMemoryTable table{{"N"}, {}};
    for (int i = first; i <= last; ++i)
        table.Rows.push_back({std::to_string(i)});
    return table;
}

// Expected dump of one sheet: "N" in A1, then each value from row 2 on as a string cell.
// Sheet("Data", 1, 3) gives A2 "1", A3 "2" and A4 "3".
std::string Sheet(const std::string& name, int from, int to) {
    std::string text = "sheet " + name + "\nA1 s \"N\"\n";
    for (int i = from; i <= to; ++i)
        text += "A" + std::to_string(i - from + 2) + " s \"" + std::to_string(i) + "\"\n";
    return text;
}

class ExcelSession : public ::testing::Test {
protected:
    ExcelSession() { RegisterExcelClasses(); }
    // Writes the keys under [Unload] into a session file in Dir, loads it through the factory and
    // executes it as from the command line. The session stays in Session so a test can save or
    // compare it afterwards.
    bool Run(const std::string& name, const std::string& keys) {
        std::string file = (Dir / name).string();
        WriteBytes(file, "[Unload]\r\n" + keys);
        Session = Factory.SessionFromFile(file);
        Executor.SetSession(Session.get());
        Executor.SetOutputer(&Outputer);
        Executor.SetFromCommandLine(true);
        return Executor.Execute();
    }
    // Out("") gives the out folder with a trailing separator, since appending an empty path to a
    // std::filesystem::path adds one.
    std::string Out(const std::string& name) const { return (Dir / "out" / name).string(); }

    TTempDir Dir;
    TMemorySessionFactory Factory;
    std::unique_ptr<TConvertSession> Session;
    // Executor is declared after Session, so it is destroyed first and never outlives the session
    // it points to.
    TConvertSessionExecutor Executor;
    TCapturingOutputer Outputer;
};

TEST_F(ExcelSession, OneTableIntoAnXlsxSheet) {
    Factory.Db["Orders"] = Numbers(1, 3);
    ASSERT_TRUE(Run("one.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\n"
                               "DestType=Excel\r\nSelectedItems=Orders\r\nDestFile=" +
                                   Out("orders.xlsx") +
                                   "\r\nSheetName=Orders\r\nSaveType=Replace\r\n"
                                   "RecordLimit=1048576\r\nReplaceExistFile=0\r\n"));
    EXPECT_EQ(ExcelReadBack("dump", Out("orders.xlsx")), Sheet("Orders", 1, 3));
    // The session file keeps the Excel keys and reads back equal.
    std::string saved = (Dir / "saved.uls").string();
    // The saved file must contain the Excel keys, and a session loaded from it must compare equal
    // to the one that ran.
    Session->SaveToFile(saved);
    std::string text = ReadBytes(saved);
    for (const char* key :
         {"SheetName=Orders", "SaveType=Replace", "RecordLimit=1048576", "ReplaceExistFile=0"})
        EXPECT_NE(text.find(key), std::string::npos) << key << "\n" << text;
    EXPECT_TRUE(Factory.SessionFromFile(saved)->Equals(*Session));
}

TEST_F(ExcelSession, SeveralTablesIntoOneSheetUnderOneHeader) {
    Factory.Db["A"] = Numbers(1, 2);
    Factory.Db["B"] = Numbers(3, 3);
    Factory.Db["C"] = Numbers(4, 5);
    // RecordLimit=4 counts the header: A's two rows and B's one fill "Data" with header plus 3
    // values. C's two rows then go to "Data_2" under a fresh header.
    ASSERT_TRUE(Run("three.uls", "ConvertType=TableSetToSelectFile\r\nSourceType=TableSet\r\n"
                                 "DestType=Excel\r\nSelectedItems=A,B,C\r\nDestFile=" +
                                     Out("all.xls") +
                                     "\r\nSheetName=Data\r\nSaveType=Replace\r\n"
                                     "RecordLimit=4\r\n"));
    EXPECT_EQ(ExcelReadBack("dump", Out("all.xls")), Sheet("Data", 1, 3) + Sheet("Data_2", 4, 5));
}

TEST_F(ExcelSession, OneWorkbookPerTableNamedAfterIt) {
    Factory.Db["Orders"] = Numbers(1, 2);
    // The slash in the table name becomes an underscore in both the file name and the sheet name.
    Factory.Db["Sales/2020"] = Numbers(3, 3);
    std::filesystem::create_directories(Dir / "out");
    // The earlier Orders.xlsx must end up in Orders.xlsx.bak.
    WriteBytes(Out("Orders.xlsx"), "an earlier file");
    ASSERT_TRUE(Run("all.ula", "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
                               "DestType=ExcelSet\r\nSelectedItems=Orders,Sales/2020\r\n"
                               "DestFolder=" +
                                   Out("") +
                                   "\r\nFileType=Xlsx (Excel 2007)\r\n"
                                   "RecordLimit=1048576\r\n"));
    EXPECT_EQ(ExcelReadBack("dump", Out("Orders.xlsx")), Sheet("Orders", 1, 2));
    EXPECT_EQ(ExcelReadBack("dump", Out("Sales_2020.xlsx")), Sheet("Sales_2020", 3, 3));
    EXPECT_EQ(ReadBytes(Out("Orders.xlsx.bak")), "an earlier file");
}

TEST_F(ExcelSession, AFolderSessionOfFileTypeExcelWritesXlsxWorkbooks) {
    // "FileType=Excel" is both what makes a bare .ula a folder of workbooks and, read by the
    // folder options, a workbook format that picks neither Xls nor Xlsx.
    Factory.Db["Orders"] = Numbers(1, 2);
    std::filesystem::create_directories(Dir / "out");
    ASSERT_TRUE(
        Run("bare.ula", "FileType=Excel\r\nSelectedItems=Orders\r\nDestFolder=" + Out("") + "\r\n"))
        << ::testing::PrintToString(Outputer.Lines);
    EXPECT_EQ(ExcelReadBack("dump", Out("Orders.xlsx")), Sheet("Orders", 1, 2));
}

TEST(ExcelFolderContainOptions, KeysAndItemConfiguration) {
    RegisterExcelClasses();
    TMemorySessionFactory factory;
    TExcelFolderContainOptions folder;
    // The section uses the key DataFolder, yet it is read into DestFolder and saved back under
    // that name. RecordLimit is absent from the section, so it takes its default 65536.
    folder.Load(TIniFile::FromBytes("[U]\r\nDataFolder=/data/out\r\nFileType=Xls (Excel)\r\n"),
                "U");
    EXPECT_EQ(folder.DestFolder, "/data/out");
    EXPECT_EQ(folder.RecordLimit, 65536);
    TIniFile saved;
    folder.Save(saved, "U");
    EXPECT_EQ(saved.Text(),
              "[U]\r\nDestFolder=/data/out\r\nFileType=Xls (Excel)\r\nRecordLimit=65536\r\n");
    TFileDestOptions dest("Excel");
    // The slash in the item name becomes '_' in the file name and the extension follows FileType.
    // The sheet takes the second argument as given, and the item is set to replace both file and
    // sheet.
    folder.ConfigItem("Sales/2020", "Sales 2020", dest);
    auto& excel = dynamic_cast<TExcelExportOptions&>(dest.ExportOptions());
    EXPECT_EQ(dest.FileOptions().FileName, "/data/out/Sales_2020.xls");
    EXPECT_EQ(excel.SheetName, "Sales 2020");
    EXPECT_TRUE(excel.ReplaceExistFile);
    EXPECT_EQ(excel.SaveType, "Replace");
    EXPECT_EQ(excel.RecordLimit, 65536);
    // Hand-written types in any letter case; a type that names no format fails the item
    // rather than writing a file without extension.
    const std::pair<const char*, const char*> types[] = {{"xlsx", "/data/out/T.xlsx"},
                                                         {"XLSX", "/data/out/T.xlsx"},
                                                         {"Xls", "/data/out/T.xls"},
                                                         {"", "/data/out/T.xlsx"},
                                                         {"Excel", "/data/out/T.xlsx"},
                                                         {"Other", ""},
                                                         {"csv", ""}};
    for (const auto& [type, name] : types) {
        folder.FileType = type;
        if (*name) {
            folder.ConfigItem("T", "T", dest);
            EXPECT_EQ(dest.FileOptions().FileName, name) << type;
        } else {
            // The inner catch checks the message and rethrows, so EXPECT_THROW still sees the
            // runtime_error.
            EXPECT_THROW(
                {
                    try {
                        folder.ConfigItem("T", "T", dest);
                    } catch (const std::runtime_error& e) {
                        EXPECT_NE(std::string(e.what()).find("Unknown Excel file type"),
                                  std::string::npos);
                        throw;
                    }
                },
                std::runtime_error)
                << type;
        }
    }
}

} // namespace
} // namespace tabulex::test

namespace tabulex::test {
namespace {

// Runs the same table-to-workbook session against the Access test tables once for each workbook
// format and checks the cell types of row 2.
TEST(ExcelAccessExport, FieldTypesOfAnAccessTableDecideNumbersAndTexts) {
    RegisterExcelClasses();
    TAccessEnvironment env(TestTables().string());
    TTempDir dir;
    // The loop variable is a std::string so "t1" + extension can concatenate; two string literals
    // could not.
    for (std::string extension : {".xlsx", ".xls"}) {
        std::string out = (dir / ("t1" + extension)).string();
        // Each pass rewrites the same session file; only DestFile differs between the passes.
        WriteBytes(dir / "t1.uls", "[Unload]\r\nConvertType=TableSetToSelectFile\r\n"
                                   "SourceType=TableSet\r\nDestType=Excel\r\n"
                                   "SelectedItems=Table1\r\nDestFile=" +
                                       out + "\r\nSheetName=Table1\r\nSaveType=Replace\r\n");
        auto session = env.Factory.SessionFromFile((dir / "t1.uls").string());
        TConvertSessionExecutor executor;
        TCapturingOutputer outputer;
        executor.SetSession(session.get());
        executor.SetOutputer(&outputer);
        executor.SetFromCommandLine(true);
        ASSERT_TRUE(executor.Execute());
        std::string dump = ExcelReadBack("dump", out);
        // Number columns become numbers; dates and Booleans stay the reader's texts.
        EXPECT_NE(dump.find("A2 s \"abcdefg\"\nB2 s \"hijklmnop\"\nC2 n 2.0\nD2 n 222.0\n"
                            "E2 n 333333333.0\nF2 n 444.555\nG2 s \"1974-09-21\"\nH2 n 3.5\n"
                            "I2 s \"True\"\n"),
                  std::string::npos)
            << extension << "\n"
            << dump;
    }
}

} // namespace
} // namespace tabulex::test
