/*
 * Checks the Excel export options: saving to and loading from an INI section, defaults for missing
 * keys, flag parsing, copying and description. It also checks how ConfigWriter passes the settings
 * into the direct Excel writer, and how that writer picks its format and default rows per sheet
 * from the file extension.
 */
#include "writer/excel/ExcelExportOptions.h"

#include "platform/IniFile.h"
#include "writer/excel/ExcelWriter.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

TEST(ExcelExportOptions, RoundTripsThroughAnIniFile) {
    TExcelExportOptions options;
    options.SheetName = "Orders";
    options.SaveType = "Replace";
    options.RecordLimit = 1000;
    options.ReplaceExistFile = true;
    TIniFile file;
    options.Save(file, "Unload");
    // A true flag is saved as -1, not 1.
    EXPECT_EQ(file.Text(), "[Unload]\r\nSheetName=Orders\r\nSaveType=Replace\r\n"
                           "RecordLimit=1000\r\nReplaceExistFile=-1\r\n");
    TExcelExportOptions loaded;
    loaded.Load(TIniFile::FromBytes(file.Text()), "Unload");
    EXPECT_TRUE(loaded.Equals(options));
    EXPECT_EQ(loaded.SheetName, "Orders");
    EXPECT_EQ(loaded.RecordLimit, 1000);
    EXPECT_TRUE(loaded.ReplaceExistFile);
    loaded.RecordLimit = 5;
    EXPECT_FALSE(loaded.Equals(options));
}

TEST(ExcelExportOptions, MissingKeysGiveTheDefaultsAndFlagsReadAsTextOrNumber) {
    TExcelExportOptions options;
    options.Load(TIniFile::FromBytes("[Unload]\r\n"), "Unload");
    EXPECT_EQ(options.SheetName, "");
    EXPECT_EQ(options.SaveType, "");
    // With the section empty, every field falls back to its default; the record limit defaults to
    // 65536.
    EXPECT_EQ(options.RecordLimit, 65536);
    EXPECT_FALSE(options.ReplaceExistFile);
    // Both 1 and -1 read as true and 0 as false; text that is neither a number nor a Boolean word,
    // like "maybe", reads as false.
    for (auto [text, value] : {std::pair{"True", true},
                               {"false", false},
                               {"1", true},
                               {"-1", true},
                               {"0", false},
                               {"maybe", false}}) {
        options.Load(TIniFile::FromBytes(std::string("[U]\r\nReplaceExistFile=") + text + "\r\n"),
                     "U");
        EXPECT_EQ(options.ReplaceExistFile, value) << text;
    }
}

TEST(ExcelExportOptions, DescribesAssignsAndConfiguresItsWriter) {
    TExcelExportOptions options;
    // The 37-character name reaches the writer cut to its first 28 characters, as checked below.
    options.SheetName = "A sheet name longer than twenty-eight";
    options.SaveType = "Replace";
    options.RecordLimit = 10;
    EXPECT_EQ(options.ExportDescription(), "Sheet: A sheet name longer than twenty-eight");
    EXPECT_EQ(options.DefaultExtension(), "");
    TExcelExportOptions copy;
    copy.Assign(options);
    EXPECT_TRUE(copy.Equals(options));
    // SetItemName overwrites the sheet name set by Assign.
    copy.SetItemName("Customers");
    EXPECT_EQ(copy.SheetName, "Customers");

    options.CreateWriter();
    auto* writer = dynamic_cast<TDirectExcelWriter*>(options.Writer());
    ASSERT_NE(writer, nullptr);
    // The folder need not exist, because only the fields set by ConfigWriter are inspected.
    writer->SetFileName("/nonexistent/out.xlsx");
    options.DestTableStruct().FieldNames = {"A", "B"};
    options.ConfigWriter();
    EXPECT_EQ(writer->BaseSheetName, "A sheet name longer than twe");
    EXPECT_EQ(writer->SheetName, writer->BaseSheetName);
    // The writer starts on sheet 1 named exactly after the base name.
    EXPECT_EQ(writer->SheetCounter, 1);
    EXPECT_EQ(writer->RecordsPerSheet, 10);
    EXPECT_EQ(writer->SaveType, "Replace");
    EXPECT_EQ(writer->FieldNames(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(writer->Description(), "To File: /nonexistent/out.xlsx");
}

TEST(ExcelExportOptions, FormatAndDefaultRowsFollowTheExactExtension) {
    TDirectExcelWriter writer;
    // The extension match is case-sensitive, so "a.XLSX" counts as the older format and gets 65536
    // rows per sheet instead of 1048576.
    for (auto [name, excel2007] : {std::pair{"a.xlsx", true},
                                   {"a.xlsm", true},
                                   {"a.xlsb", true},
                                   {"a.xls", false},
                                   {"a.XLSX", false},
                                   {"a.csv", false}}) {
        writer.SetFileName(name);
        EXPECT_EQ(writer.IsExcel2007Name(), excel2007) << name;
        EXPECT_EQ(writer.DefaultRecordsPerSheet(), excel2007 ? 1048576 : 65536) << name;
    }
}

} // namespace
} // namespace tabulex::test
