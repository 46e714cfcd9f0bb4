// A run that writes one sheet of an existing workbook leaves the other sheets exactly as
// they were: formulas, formats, merged cells, column widths, names, other streams.
#include "workbook/xls/BiffDefaults.h"
#include "workbook/xls/BiffRecord.h"
#include "workbook/xls/BiffSst.h"
#include "workbook/xls/CompoundFile.h"
#include "writer/ExcelTestSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

// Appends each value as a little-endian 16-bit word, in order; U16s({8}) gives the bytes 08 00.
std::string U16s(std::initializer_list<std::uint16_t> values) {
    std::string data;
    for (std::uint16_t v : values)
        AppendLe16(data, v);
    return data;
}

// Returns one whole record, header followed by data, as a string so callers can measure offsets
// and concatenate.
std::string Record(std::uint16_t type, const std::string& data) {
    std::string out;
    BiffAppendRecord(out, type, data);
    return out;
}

std::string BoldFont() {
    std::string data = U16s({200, 0, 0x7FFF, 700, 0});
    data += std::string("\0\2\0\0", 4);
    return data + BiffShortString("Arial");
}

//! A cell format with the number format 164 and the bold font (index 6).
std::string PercentXf() {
    std::string data = U16s({6, 164, 0x0001});
    data += std::string("\x20\0\0\x0C", 4);
    data += U16s({0, 0, 0, 0, 0x20C0});
    return data;
}

//! Keep: "Total" in A1, =A2*2 in B1 (3 cached), 1.5 as 0.00% in bold in A2, A5:C5 merged,
//! column A 25 characters wide. begin is the sheet's stream position, for its INDEX.
std::string KeepSheet(std::uint64_t begin) {
    // Records go in sheet order from BOF to EOF; the INDEX record is written as zeros first and
    // patched once every record, and so every offset, exists.
    std::string body;
    body += Record(btBof, BiffBofData(0x0010));
    // The INDEX offset within the body is remembered so its payload can be patched at the end.
    std::size_t index = body.size();
    body += Record(btIndex, std::string(16, '\0'));
    // Position of DEFCOLWIDTH within this body; adding begin turns it into a position in the
    // workbook stream.
    std::size_t defColWidth = body.size();
    body += Record(btDefColWidth, U16s({8}));
    body += Record(0x007D, U16s({0, 0, 25 * 256, 15, 0, 0})); // COLINFO
    std::string dimensions;
    AppendLe32(dimensions, 0);
    AppendLe32(dimensions, 2);
    dimensions += U16s({0, 2, 0});
    body += Record(btDimensions, dimensions);
    std::string label = U16s({0, 0, 15});
    AppendLe32(label, 1);
    body += Record(btLabelSst, label);
    // B1 holds a formula whose cached result 3.0 is what the readback reports as "formula result
    // 3.0".
    std::string formula = U16s({0, 1, 15});
    AppendLeDouble(formula, 3.0);
    formula += U16s({0});
    AppendLe32(formula, 0);
    formula += U16s({9});
    formula += std::string("\x24\x01\x00\x00\xC0\x1E\x02\x00\x05", 9); // A2 * 2
    body += Record(btFormula, formula);
    // A2 uses XF index 16, which the readback expects to resolve to the percent format and the
    // bold font.
    std::string number = U16s({1, 0, 16});
    AppendLeDouble(number, 1.5);
    body += Record(btNumber, number);
    std::string window = U16s({0x00B6, 0, 0});
    AppendLe32(window, 64);
    window += U16s({0, 0});
    AppendLe32(window, 0);
    body += Record(btWindow2, window);
    body += Record(0x00E5, U16s({1, 4, 4, 0, 2})); // MERGEDCELLS A5:C5
    body += Record(btEof, {});
    // kBiffHeader skips the record header. Payload byte 8 gets 2 and byte 12 gets DEFCOLWIDTH's
    // absolute stream position, so begin must be this sheet's exact offset in the workbook stream
    // for "index ok" to hold.
    StoreLe32(&body[index + kBiffHeader + 8], 2);
    StoreLe32(&body[index + kBiffHeader + 12], static_cast<std::uint32_t>(begin + defColWidth));
    return body;
}

// A minimal sheet with "Old" (SST entry 0) in A1 and no INDEX; the Replace run rewrites it.
std::string DataSheet() {
    std::string body = Record(btBof, BiffBofData(0x0010));
    std::string dimensions;
    AppendLe32(dimensions, 0);
    AppendLe32(dimensions, 1);
    dimensions += U16s({0, 1, 0});
    body += Record(btDimensions, dimensions);
    std::string label = U16s({0, 0, 15});
    AppendLe32(label, 0);
    body += Record(btLabelSst, label);
    std::string window = U16s({0x06B6, 0, 0});
    AppendLe32(window, 64);
    window += U16s({0, 0});
    AppendLe32(window, 0);
    body += Record(btWindow2, window);
    return body + Record(btEof, {});
}

//! An XLS workbook made record by record: sheets Data and Keep, a print area name local to
//! Keep through EXTERNSHEET, and two more streams beside the workbook stream.
void WriteCraftedXls(const std::filesystem::path& path) {
    // The globals are the default records copied in order, with a few replaced or followed by
    // extra records.
    std::string globals;
    std::vector<std::size_t> sheetOffsets;
    for (const TBiffRecord& record : BiffDefaultGlobals()) {
        switch (record.Type) {
        case btBoundSheet:
            // Two BOUNDSHEET records replace the default one. Their first 4 bytes hold the sheet's
            // stream offset, unknown yet, so the position of those bytes is kept in sheetOffsets.
            for (const char* name : {"Data", "Keep"}) {
                std::string data(4, '\0');
                data += std::string("\0\0", 2) + BiffShortString(name);
                sheetOffsets.push_back(globals.size() + kBiffHeader);
                globals += Record(btBoundSheet, data);
            }
            continue;
        case btSst: {
            // Replaces the default SST, giving "Old" index 0 and "Total" index 1, the indexes the
            // two sheets' cells use.
            TBiffSstWriter sst(globals, 2, 2);
            sst.Add(u"Old");
            sst.Add(u"Total");
            sst.Finish();
            continue;
        }
        case btStyle:
            // The extra XF goes just before the first STYLE record.
            globals += Record(btXf, PercentXf());
            break;
        // After COUNTRY come SUPBOOK, EXTERNSHEET and the NAME record of the print area local to
        // Keep, read back as "scope 1 sheet Keep".
        case btCountry:
            globals += Record(record.Type, record.Data);
            globals += Record(btSupBook, U16s({2, 0x0401}));
            globals += Record(btExternSheet, U16s({1, 0, 1, 1}));
            {
                std::string name = U16s({0x0020});
                name += std::string("\0\1", 2);
                name += U16s({11, 0, 2});
                name += std::string(4, '\0');
                name += std::string("\0\x06", 2);
                name += std::string("\x3B", 1) + U16s({0, 0, 4, 0, 2});
                globals += Record(btName, name);
            }
            continue;
        default:
            break;
        }
        globals += Record(record.Type, record.Data);
        // The bold font and the "0.00%" format are inserted right after the default font whose
        // 16-bit value at offset 6 is 700.
        if (record.Type == btFont && record.Data.size() > 6 &&
            LoadLe16(record.Data.data() + 6) == 700) {
            globals += Record(btFont, BoldFont());
            globals += Record(btFormat, U16s({164}) + BiffLongString("0.00%"));
        }
    }
    std::string data = DataSheet();
    // Data follows the globals directly and Keep follows Data. Patching the offsets in place
    // leaves the globals' size unchanged, so these positions stay valid.
    StoreLe32(&globals[sheetOffsets[0]], static_cast<std::uint32_t>(globals.size()));
    std::uint64_t keepAt = globals.size() + data.size();
    StoreLe32(&globals[sheetOffsets[1]], static_cast<std::uint32_t>(keepAt));
    TCompoundFileWriter writer(path);
    writer.SetRootClassId({0x20, 0x08, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46});
    writer.BeginStream("Workbook");
    writer.Write(globals);
    writer.Write(data);
    writer.Write(KeepSheet(keepAt));
    writer.EndStream();
    // At 200 and 6000 bytes, one extra stream falls below and one above the 4096-byte mini-stream
    // cutoff of compound files.
    writer.BeginStream("\005SummaryInformation");
    writer.Write(std::string(200, 'S'));
    writer.EndStream();
    writer.BeginStream("Macros");
    std::string big;
    for (int i = 0; i < 6000; ++i)
        big += static_cast<char>(i * 7);
    writer.Write(big);
    writer.EndStream();
    writer.Close();
}

// Two rows whose integer IDs are written as numbers ("n 1.0") and whose names are written as
// strings.
TExcelRun NewRows() {
    TExcelRun run;
    run.Names = {"ID", "Name"};
    run.Types = {ftInteger, ftWideString};
    run.Rows = {{"1", "new"}, {"2", "rows"}};
    return run;
}

TEST(ExcelFidelity, XlsxReplaceKeepsFormulasFormatsAndLayoutOfTheOtherSheets) {
    TTempDir dir;
    std::filesystem::path file = dir / "book.xlsx";
    // This first call's output is unused; it is what puts the formatted workbook at file, and the
    // second call records its state.
    ExcelReadBack("xlsx-formatted", file);
    std::string before = ExcelReadBack("xlsx-fidelity", file);
    ASSERT_EQ(before, "sheets Data,Formatted\nB1 =SUM(B2:B3)\nC2 =Data!A2*2\nA1 bold True\n"
                      "B2 format 0.00%\nmerged A5:C5\nwidth A 25.0\n"
                      "print area ['$A$1:$C$5']\nactive Formatted\n");
    TExcelRun run = NewRows();
    // Replacing Data moves it after Formatted in the sheet order; everything else read back stays
    // the same.
    ASSERT_TRUE(run.Into(file, ExcelOptions("Data", "Replace"))) << run.Failure;
    EXPECT_EQ(ExcelReadBack("xlsx-fidelity", file),
              "sheets Formatted,Data\nB1 =SUM(B2:B3)\nC2 =Data!A2*2\nA1 bold True\n"
              "B2 format 0.00%\nmerged A5:C5\nwidth A 25.0\n"
              "print area ['$A$1:$C$5']\nactive Formatted\n");
    std::string dump = ExcelReadBack("dump", file);
    // find is used because the dump lists every sheet.
    EXPECT_NE(dump.find("sheet Data\nA1 s \"ID\"\nB1 s \"Name\"\nA2 n 1.0\nB2 s \"new\"\n"
                        "A3 n 2.0\nB3 s \"rows\"\n"),
              std::string::npos)
        << dump;
    // Appending to the formatted sheet keeps its content too.
    TExcelRun more = NewRows();
    ASSERT_TRUE(more.Into(file, ExcelOptions("Formatted", "Append"))) << more.Failure;
    EXPECT_EQ(ExcelReadBack("xlsx-fidelity", file),
              "sheets Formatted,Data\nB1 =SUM(B2:B3)\nC2 =Data!A2*2\nA1 bold True\n"
              "B2 format 0.00%\nmerged A5:C5\nwidth A 25.0\n"
              "print area ['$A$1:$C$5']\nactive Formatted\n");
    dump = ExcelReadBack("dump", file);
    // Appending to Formatted starts after its last used row 5, at row 6, with no header row.
    EXPECT_NE(dump.find("A5 s \"merged\"\nA6 n 1.0\nB6 s \"new\"\nA7 n 2.0\nB7 s \"rows\"\n"),
              std::string::npos)
        << dump;
}

TEST(ExcelFidelity, XlsReplaceCopiesTheOtherSheetsRecordsAndStreamsUnchanged) {
    TTempDir dir;
    std::filesystem::path file = dir / "book.xls";
    WriteCraftedXls(file);
    const std::string fidelityBefore =
        "sheets Data,Keep\nA1 Total\nB1 formula result 3.0\nA2 format 0.00%\nA2 weight 700\n"
        "merged 4:5:0:3\nwidth A 6400\nname Print_Area scope 1 sheet Keep\n";
    ASSERT_EQ(ExcelReadBack("xls-fidelity", file), fidelityBefore);
    // Keep's records and all streams are captured now to be compared byte for byte after each run.
    std::string keepBefore = ExcelReadBack("xls-records", file, "Keep");
    std::string streamsBefore = ExcelReadBack("xls-streams", file);

    TExcelRun run = NewRows();
    ASSERT_TRUE(run.Into(file, ExcelOptions("Data", "Replace"))) << run.Failure;
    // The new Data sheet comes last; the name and its reference follow Keep to position 0.
    EXPECT_EQ(ExcelReadBack("xls-fidelity", file),
              "sheets Keep,Data\nA1 Total\nB1 formula result 3.0\nA2 format 0.00%\nA2 weight 700\n"
              "merged 4:5:0:3\nwidth A 6400\nname Print_Area scope 0 sheet Keep\n");
    EXPECT_EQ(ExcelReadBack("xls-records", file, "Keep"), keepBefore);
    // "index ok" shows the INDEX entries agree with where the records actually sit.
    EXPECT_NE(keepBefore.find("index ok"), std::string::npos) << keepBefore;
    EXPECT_NE(ExcelReadBack("xls-records", file, "Data").find("index ok"), std::string::npos);
    EXPECT_EQ(ExcelReadBack("xls-streams", file), streamsBefore);
    std::string dump = ExcelReadBack("dump", file);
    EXPECT_NE(dump.find("sheet Data\nA1 s \"ID\"\nB1 s \"Name\"\nA2 n 1.0\nB2 s \"new\"\n"),
              std::string::npos)
        << dump;

    // Rows appended to Keep go below its cell table; its INDEX grows and stays right.
    TExcelRun more = NewRows();
    ASSERT_TRUE(more.Into(file, ExcelOptions("Keep", "Append"))) << more.Failure;
    EXPECT_EQ(ExcelReadBack("xls-fidelity", file),
              "sheets Keep,Data\nA1 Total\nB1 formula result 3.0\nA2 format 0.00%\nA2 weight 700\n"
              "merged 4:5:0:3\nwidth A 6400\nname Print_Area scope 0 sheet Keep\n");
    EXPECT_NE(ExcelReadBack("xls-records", file, "Keep").find("index ok"), std::string::npos);
    dump = ExcelReadBack("dump", file);
    // The appended rows start at row 3, right under A2, with no header; B1 shows its cached
    // formula value.
    EXPECT_NE(dump.find("sheet Keep\nA1 s \"Total\"\nB1 n 3.0\nA2 n 1.5\nA3 n 1.0\nB3 s \"new\"\n"
                        "A4 n 2.0\nB4 s \"rows\"\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(ExcelReadBack("xls-streams", file), streamsBefore);
}

} // namespace
} // namespace tabulex::test
