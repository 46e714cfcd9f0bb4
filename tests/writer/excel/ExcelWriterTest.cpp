/*
 * Checks the workbook writer end to end: it writes rows through TExcelRun, then reads the file
 * back with ExcelReadBack, whose "dump" form lists each sheet and its cells as address, kind and
 * value. The parameterised fixture runs every TEST_P once for ".xls" and once for ".xlsx", each in
 * a fresh temporary directory. The ExcelWriterChecks cases fix one format through their file
 * names. Cases that write the same file several times depend on the order of the runs, because
 * each run reads the workbook the previous run left, and the previous file is kept as ".bak".
 */
#include "writer/excel/ExcelWriter.h"

#include "log/Log.h"
#include "platform/RegionalSettings.h"
#include "writer/ExcelTestSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

//! Every case runs for both formats: the parameter is the file extension.
class ExcelWriter : public ::testing::TestWithParam<std::string> {
protected:
    // Builds the output path in the fixture's directory from a stem and the current format's
    // extension, so one test body serves both formats.
    std::filesystem::path File(const std::string& stem = "out") const {
        return Dir / (stem + GetParam());
    }
    // Three typed columns: integer, text and float. The second row's empty Price is a null number,
    // and the dump shows it as no C3 cell at all.
    static TExcelRun People() {
        TExcelRun run;
        run.Names = {"ID", "Name", "Price"};
        run.Types = {ftInteger, ftWideString, ftFloat};
        run.Rows = {{"7", "Smith", "12.5"}, {"8", "Jones", ""}};
        return run;
    }
    // One integer column N holding from..to inclusive, so Numbers(3, 5) gives the rows 3, 4 and 5.
    static TExcelRun Numbers(int from, int to) {
        TExcelRun run;
        run.Names = {"N"};
        run.Types = {ftInteger};
        for (int i = from; i <= to; ++i)
            run.Rows.push_back({std::to_string(i)});
        return run;
    }
    // Expected dump of one sheet written from Numbers: a header cell A1, then the values from row
    // 2 on as numbers with ".0". For example, Sheet("Data_2", 3, 4) gives "A2 n 3.0" and "A3 n
    // 4.0".
    static std::string Sheet(const std::string& name, int from, int to) {
        std::string text = "sheet " + name + "\nA1 s \"N\"\n";
        for (int i = from; i <= to; ++i)
            text += "A" + std::to_string(i - from + 2) + " n " + std::to_string(i) + ".0\n";
        return text;
    }

    TTempDir Dir;
};

// The name generator drops the leading dot, so the instances are named xls and xlsx.
INSTANTIATE_TEST_SUITE_P(Formats, ExcelWriter, ::testing::Values(".xls", ".xlsx"),
                         [](const auto& info) { return info.param.substr(1); });

TEST_P(ExcelWriter, NewFileHoldsHeaderNumbersAndTexts) {
    TExcelRun run = People();
    ASSERT_TRUE(run.Into(File(), ExcelOptions("Data", "Replace"))) << run.Failure;
    EXPECT_EQ(ExcelReadBack("dump", File()), "sheet Data\n"
                                             "A1 s \"ID\"\nB1 s \"Name\"\nC1 s \"Price\"\n"
                                             "A2 n 7.0\nB2 s \"Smith\"\nC2 n 12.5\n"
                                             "A3 n 8.0\nB3 s \"Jones\"\n");
    // A file that did not exist before leaves no backup behind.
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".bak"));
}

TEST_P(ExcelWriter, RecordLimitRollsOverToNumberedSheets) {
    TExcelRun run = Numbers(1, 5);
    // The limit counts the header row. With 3 rows a sheet, each sheet holds a header and two
    // records, so 5 records fill Data, Data_2 and Data_3 with 2, 2 and 1.
    ASSERT_TRUE(run.Into(File(), ExcelOptions("Data", "Replace", 3))) << run.Failure;
    EXPECT_EQ(ExcelReadBack("dump", File()),
              Sheet("Data", 1, 2) + Sheet("Data_2", 3, 4) + Sheet("Data_3", 5, 5));
}

TEST_P(ExcelWriter, LastRecordFillingASheetLeavesNoEmptySheet) {
    TExcelRun run = Numbers(1, 4);
    // Four records at 2 a sheet end exactly at the second sheet's limit, and no third sheet is
    // begun for a record that never comes.
    ASSERT_TRUE(run.Into(File(), ExcelOptions("Data", "Replace", 3))) << run.Failure;
    EXPECT_EQ(ExcelReadBack("dump", File()), Sheet("Data", 1, 2) + Sheet("Data_2", 3, 4));
}

TEST_P(ExcelWriter, ReplaceKeepsTheOtherSheetsAndTheEarlierFileAsBak) {
    TExcelRun first = Numbers(1, 1);
    ASSERT_TRUE(first.Into(File(), ExcelOptions("A", "Replace"))) << first.Failure;
    TExcelRun second = Numbers(2, 3);
    ASSERT_TRUE(second.Into(File(), ExcelOptions("Data", "Replace"))) << second.Failure;
    TExcelRun third = Numbers(4, 4);
    ASSERT_TRUE(third.Into(File(), ExcelOptions("Data", "Replace"))) << third.Failure;
    // Sheet A survives every replace of Data. The .bak holds the file as the second run left it,
    // so only the most recent earlier state is kept.
    EXPECT_EQ(ExcelReadBack("dump", File()), Sheet("A", 1, 1) + Sheet("Data", 4, 4));
    EXPECT_EQ(ExcelReadBack("dump", File().string() + ".bak"),
              Sheet("A", 1, 1) + Sheet("Data", 2, 3));
}

TEST_P(ExcelWriter, ReplaceFileFlagStartsANewWorkbook) {
    TExcelRun first = Numbers(1, 1);
    ASSERT_TRUE(first.Into(File(), ExcelOptions("A", "Replace"))) << first.Failure;
    TExcelRun second = Numbers(2, 2);
    ASSERT_TRUE(second.Into(File(), ExcelOptions("Data", "Replace"))) << second.Failure;
    TExcelRun third = Numbers(3, 3);
    // The fourth ExcelOptions argument starts from an empty workbook, dropping sheet A, yet the
    // previous file still goes to .bak.
    ASSERT_TRUE(third.Into(File(), ExcelOptions("Data", "Replace", 0, true))) << third.Failure;
    EXPECT_EQ(ExcelReadBack("dump", File()), Sheet("Data", 3, 3));
    EXPECT_EQ(ExcelReadBack("dump", File().string() + ".bak"),
              Sheet("A", 1, 1) + Sheet("Data", 2, 2));
}

TEST_P(ExcelWriter, AppendAddsRowsBelowTheLastRowWithoutASecondHeader) {
    TExcelRun first = Numbers(1, 2);
    ASSERT_TRUE(first.Into(File(), ExcelOptions("Data", "Replace"))) << first.Failure;
    TExcelRun second = Numbers(3, 4);
    ASSERT_TRUE(second.Into(File(), ExcelOptions("Data", "Append"))) << second.Failure;
    // A sheet the workbook lacks is added, with a header row.
    TExcelRun third = Numbers(5, 5);
    ASSERT_TRUE(third.Into(File(), ExcelOptions("More", "Append"))) << third.Failure;
    // Records 3 and 4 follow 1 and 2 with no header between them, which the single Sheet("Data",
    // 1, 4) expectation proves.
    EXPECT_EQ(ExcelReadBack("dump", File()), Sheet("Data", 1, 4) + Sheet("More", 5, 5));
}

// The workbook cleans a name such as "Q1/Q2: [draft]"; a run again under that name finds
// the sheet by the same cleaning instead of adding one more each time.
TEST_P(ExcelWriter, ASheetNameTheWorkbookCleansIsFoundAgainOnTheNextRun) {
    const std::string name = "Q1/Q2: [draft]?";
    TExcelRun first = Numbers(1, 1);
    ASSERT_TRUE(first.Into(File(), ExcelOptions(name, "Replace"))) << first.Failure;
    TExcelRun second = Numbers(2, 2);
    ASSERT_TRUE(second.Into(File(), ExcelOptions(name, "Replace"))) << second.Failure;
    TExcelRun third = Numbers(3, 3);
    ASSERT_TRUE(third.Into(File(), ExcelOptions(name, "Append"))) << third.Failure;
    // In the expected name, "/", ":", "[", "]" and "?" each became "_" and the space stayed. One
    // sheet holds 2 and 3 because the second run replaced the first run's sheet and the third
    // appended under the same cleaned name.
    EXPECT_EQ(ExcelReadBack("dump", File()), Sheet("Q1_Q2_ _draft__", 2, 3));
}

// A value longer than a cell holds (a photo as hexadecimal) is cut to the cell's 32,767
// characters; its row is written, and the cut cells are counted in one warning.
TEST_P(ExcelWriter, AValueLongerThanACellHoldsIsCutAndItsRowWritten) {
    TExcelRun run;
    run.Names = {"ID", "Photo"};
    run.Types = {ftInteger, ftBlob};
    const std::string photo(40000, 'A');
    run.Rows = {{"1", photo}, {"2", "00FF"}, {"3", photo}};
    // The appender is removed before any ASSERT can return early, so the global logger never keeps
    // a pointer to this local.
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    const bool ok = run.Into(File(), ExcelOptions("Data", "Replace"));
    TLog::GetLogger().RemoveAppender(&log);
    ASSERT_TRUE(ok) << run.Failure;
    // Cutting a value is no record error, so ErrorCount stays 0.
    EXPECT_EQ(run.ErrorCount, 0);
    // The read-back gives the Photo column's lengths: 5 for the header, 32767 for each cut photo
    // and 4 for "00FF".
    EXPECT_EQ(ExcelReadBack("lengths", File()), "Data 5 32767 4 32767\n");
    EXPECT_NE(
        log.Text().find("2 cells of \"" + File().string() + "\" held more than 32767 characters"),
        std::string::npos)
        << log.Text();
}

TEST_P(ExcelWriter, AppendRollsOverWhenTheSheetReachesTheLimit) {
    TExcelRun first = Numbers(1, 2);
    ASSERT_TRUE(first.Into(File(), ExcelOptions("Data", "Replace", 4))) << first.Failure;
    TExcelRun second = Numbers(3, 5);
    // With 4 rows a sheet, Data already holds the header plus 1 and 2. Appending fills its last
    // row with 3 and carries 4 and 5 into Data_2 under a new header.
    ASSERT_TRUE(second.Into(File(), ExcelOptions("Data", "Append", 4))) << second.Failure;
    EXPECT_EQ(ExcelReadBack("dump", File()), Sheet("Data", 1, 3) + Sheet("Data_2", 4, 5));
}

TEST_P(ExcelWriter, LongSheetNameIsCutTo28AndOverflowSheetsAreNumbered) {
    std::string name(40, 'x');
    name.replace(0, 4, "Long");
    // The 40-character name keeps its first 28 characters, which leaves room for suffixes such as
    // "_3".
    std::string cut = name.substr(0, 28);
    TExcelRun run = Numbers(1, 3);
    ASSERT_TRUE(run.Into(File(), ExcelOptions(name, "Replace", 2))) << run.Failure;
    EXPECT_EQ(ExcelReadBack("dump", File()),
              Sheet(cut, 1, 1) + Sheet(cut + "_2", 2, 2) + Sheet(cut + "_3", 3, 3));
}

TEST_P(ExcelWriter, NumericFieldsBecomeNumbersAndEverythingElseText) {
    // Sets "," as the decimal separator for this test's scope, so "1,5" and "-2,25E3" read as 1.5
    // and -2250.
    TScopedFormatSettings comma([] {
        TFormatSettings settings;
        settings.DecimalSeparator = ",";
        return settings;
    }());
    TExcelRun run;
    run.Names = {"Amount", "Code", "Big", "When"};
    // For Big (ftLargeint), 9007199254740993 is 2^53 + 1 and 12345678901234567890 exceeds a 64-bit
    // integer, so both stay texts. 123456789012 fits a double exactly and becomes a number.
    run.Types = {ftFloat, ftWideString, ftLargeint, ftDateTime};
    run.Rows = {
        {"1,5", "42", "9007199254740993", "2020-03-03 10:00:00"},
        {"-2,25E3", "007", "123456789012", "x"},
        {"", "", "-5", ""},
        {"n/a", "1,5", "12345678901234567890", "1"},
    };
    ASSERT_TRUE(run.Into(File(), ExcelOptions("Data", "Replace"))) << run.Failure;
    // Null numbers leave the cell empty; a numeric field's value that is no number, or that a
    // double cannot hold exactly, stays as text; other fields are texts whatever they hold.
    EXPECT_EQ(ExcelReadBack("dump", File()),
              "sheet Data\n"
              "A1 s \"Amount\"\nB1 s \"Code\"\nC1 s \"Big\"\nD1 s \"When\"\n"
              "A2 n 1.5\nB2 s \"42\"\nC2 s \"9007199254740993\"\nD2 s \"2020-03-03 10:00:00\"\n"
              "A3 n -2250.0\nB3 s \"007\"\nC3 n 123456789012.0\nD3 s \"x\"\n"
              "B4 s \"\"\nC4 n -5.0\nD4 s \"\"\n"
              "A5 s \"n/a\"\nB5 s \"1,5\"\nC5 s \"12345678901234567890\"\nD5 s \"1\"\n");
}

TEST_P(ExcelWriter, RejectedRecordLeavesNoCellsBehind) {
    TExcelRun run;
    run.Names = {"Name", "Note", "N"};
    run.Types = {ftWideString, ftMemo, ftInteger};
    run.Rows = {{"first", "note", "1"}, {"second", "", ""}, {"third", "t", "3"}};
    // The first record fails after its first cell was set.
    run.Fails = [](int record, int column) { return record == 1 && column == 1; };
    // A rejected record is counted, not fatal, so the run still succeeds. Record 1 is "first":
    // none of its cells remain, and "second" moves up to row 2.
    EXPECT_TRUE(run.Into(File(), ExcelOptions("Data", "Replace"))) << run.Failure;
    EXPECT_EQ(run.ErrorCount, 1);
    EXPECT_EQ(ExcelReadBack("dump", File()),
              "sheet Data\nA1 s \"Name\"\nB1 s \"Note\"\nC1 s \"N\"\n"
              "A2 s \"second\"\nB2 s \"\"\n"
              "A3 s \"third\"\nB3 s \"t\"\nC3 n 3.0\n");
}

TEST_P(ExcelWriter, RunThatNeverFinishesLeavesTheEarlierFileAndItsBakAlone) {
    TExcelRun first = Numbers(1, 1);
    ASSERT_TRUE(first.Into(File(), ExcelOptions("Data", "Replace"))) << first.Failure;
    // Captured so that each pass below can prove the file was not changed.
    std::string before = ReadBytes(File());
    // A .bak with known content shows whether a pass rotated the backups.
    WriteBytes(File().string() + ".bak", "older");
    for (bool replaceFile : {false, true}) {
        TExcelExportOptions options;
        ExcelOptions("Data", "Replace", 0, replaceFile).ApplyTo(options);
        // Drives the writer by hand through the calls a run makes, stops after one written record
        // and never calls AfterWork.
        options.CreateWriter();
        TFileWriter& writer = *options.Writer();
        writer.SetFileName(File().string());
        options.DestTableStruct().FieldNames = {"N"};
        options.ConfigWriter();
        writer.BeforeWork();
        writer.BeginRecord();
        writer.SetValue(0, "2");
        writer.Write();
        options.FreeWriter(); // a failure or a kill before AfterWork
        EXPECT_EQ(ReadBytes(File()), before);
        EXPECT_EQ(ReadBytes(File().string() + ".bak"), "older");
    }
    // Only the workbook and its .bak may remain; a third entry would be a leftover temporary file.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(Dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file stays behind";
}

TEST_P(ExcelWriter, FileThatIsNoWorkbookFailsWithItsNameAndStaysAsItWas) {
    WriteBytes(File(), "not a workbook at all");
    TExcelRun run = Numbers(1, 1);
    // Garbage under a workbook name must fail with the file's name in the message. The file keeps
    // its bytes and no .bak is made.
    EXPECT_FALSE(run.Into(File(), ExcelOptions("Data", "Replace")));
    EXPECT_NE(run.Failure.find("Can not read file \"" + File().string() + "\" as Excel file: "),
              std::string::npos)
        << run.Failure;
    EXPECT_EQ(ReadBytes(File()), "not a workbook at all");
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".bak"));
}

TEST(ExcelWriterChecks, MoreThan255FieldsIntoXlsFailBeforeTouchingAnything) {
    TTempDir dir;
    TExcelRun run;
    for (int i = 0; i < 256; ++i) {
        run.Names.push_back("F" + std::to_string(i));
        run.Types.push_back(ftInteger);
    }
    run.Rows = {std::vector<std::string>(256, "1")};
    // Both spellings of the extension hit the 255-column check, so the check ignores case.
    for (std::string name : {"a.xls", "b.XLS"}) {
        EXPECT_FALSE(run.Into(dir / name, ExcelOptions("Data", "Replace")));
        EXPECT_EQ(run.Failure, "Field count is more then Xls file max column count 255, please "
                               "try Xlsx (Excel 2007) format.");
        // The check runs before any file is created.
        EXPECT_FALSE(std::filesystem::exists(dir / name));
    }
    // 255 fields fit.
    for (auto* names : {&run.Names})
        names->pop_back();
    run.Types.pop_back();
    run.Rows = {std::vector<std::string>(255, "1")};
    // With the 256th name, type and value removed, 255 columns pass.
    EXPECT_TRUE(run.Into(dir / "c.xls", ExcelOptions("Data", "Replace"))) << run.Failure;
}

TEST(ExcelWriterChecks, CapitalExtensionGivesXlsContentAndAWarning) {
    TTempDir dir;
    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    TExcelRun run;
    run.Names = {"N"};
    run.Types = {ftInteger};
    run.Rows = {{"7"}};
    bool ok = run.Into(dir / "caps.XLSX", ExcelOptions("Data", "Replace"));
    TLog::GetLogger().RemoveAppender(&log);
    ASSERT_TRUE(ok) << run.Failure;
    // An .xlsx workbook is a zip package that starts with these four bytes. Despite the
    // capitalised .XLSX name, the content is xls.
    EXPECT_NE(ReadBytes(dir / "caps.XLSX").substr(0, 4), "PK\x03\x04");
    EXPECT_EQ(ExcelReadBack("dump", dir / "caps.XLSX"), "sheet Data\nA1 s \"N\"\nA2 n 7.0\n");
    EXPECT_NE(log.Text().find("[warn]\tThe file \"" + (dir / "caps.XLSX").string() +
                              "\" is written as an Excel 97 (XLS) workbook"),
              std::string::npos)
        << log.Text();
}

TEST(ExcelWriterChecks, XlsmNameGetsTheMacroEnabledWorkbookType) {
    TTempDir dir;
    TExcelRun run;
    run.Names = {"N"};
    run.Types = {ftInteger};
    run.Rows = {{"7"}};
    ASSERT_TRUE(run.Into(dir / "m.xlsm", ExcelOptions("Data", "Replace"))) << run.Failure;
    // A .xlsm name must give the macro-enabled main part content type while the cells stay the
    // same.
    EXPECT_EQ(ExcelReadBack("workbook-type", dir / "m.xlsm"),
              "application/vnd.ms-excel.sheet.macroEnabled.main+xml\n");
    EXPECT_EQ(ExcelReadBack("dump", dir / "m.xlsm"), "sheet Data\nA1 s \"N\"\nA2 n 7.0\n");
}

TEST(ExcelWriterChecks, RkFormsOfNumbers) {
    TTempDir dir;
    TExcelRun run;
    run.Names = {"V", "W"};
    run.Types = {ftFloat, ftFloat};
    run.Rows = {{"7", ""}, {"1.25", ""}, {"12.34", ""}, {"10000000000", ""}, {"3", "4"}};
    ASSERT_TRUE(run.Into(dir / "rk.xls", ExcelOptions("Data", "Replace"))) << run.Failure;
    // Lists the raw xls cell records of sheet Data. 7 and 1.25 take the RK float form, 12.34 the
    // intx100 form, and 10000000000 a full NUMBER record. Row 6's two adjacent numbers share a
    // MULRK. The header texts point to shared strings 0 and 1.
    EXPECT_EQ(ExcelReadBack("xls-cells", dir / "rk.xls", "Data"),
              "A1 LABELSST 0\nB1 LABELSST 1\n"
              "A2 RK float 7.0\nA3 RK float 1.25\nA4 RK intx100 12.34\n"
              "A5 NUMBER 10000000000.0\n"
              "A6 MULRK float 3.0\nB6 MULRK float 4.0\n");
}

TEST(ExcelWriterChecks, OverflowSheetWhoseCutNameIsTakenKeepsItsRowsApart) {
    // Past 99 overflow sheets a 28-character base name cut to 31 characters repeats an
    // earlier sheet's name; the rows must still go to a sheet of their own.
    TTempDir dir;
    TExcelRun run;
    run.Names = {"N"};
    run.Types = {ftInteger};
    for (int i = 1; i <= 101; ++i)
        run.Rows.push_back({std::to_string(i)});
    std::string base(28, 'b');
    // A limit of 2 puts one record on each sheet: base, base_2, and so on to base_101. base_100
    // and base_101 are 32 characters long, and cut to 31 they read base_10.
    ASSERT_TRUE(run.Into(dir / "many.xlsx", ExcelOptions(base, "Replace", 2))) << run.Failure;
    std::string dump = ExcelReadBack("dump", dir / "many.xlsx");
    // Sheet base_10 must hold only record 10, followed directly by the next sheet. Records 100 and
    // 101 must still appear.
    EXPECT_NE(dump.find("sheet " + base + "_10\nA1 s \"N\"\nA2 n 10.0\nsheet"), std::string::npos);
    EXPECT_NE(dump.find("A2 n 100.0\n"), std::string::npos);
    EXPECT_NE(dump.find("A2 n 101.0\n"), std::string::npos);
    std::size_t sheets = 0;
    for (std::size_t at = dump.find("sheet "); at != std::string::npos;
         at = dump.find("sheet ", at + 1))
        ++sheets;
    // 101 sheets prove that each colliding name still got a sheet of its own.
    EXPECT_EQ(sheets, 101u);
}

} // namespace
} // namespace tabulex::test
