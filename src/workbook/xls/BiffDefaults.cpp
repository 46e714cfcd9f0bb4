/*
 * Builds the bytes of the records a workbook needs when it has no source file, and the records
 * that wrap each new worksheet's streamed cell table. U16s packs 16-bit values little-endian, and
 * most record data is assembled from it and the append helpers. BiffDefaultGlobals returns a list
 * in stream order that the saver walks, swapping its placeholder BOUNDSHEET and SST records for
 * real content. BiffNewSheetPrefix first writes an INDEX record of zeros and fills it in once the
 * records after it are in place, because INDEX holds stream positions that depend on their sizes.
 */
#include "workbook/xls/BiffDefaults.h"

namespace tabulex {

namespace {

std::string U16s(std::initializer_list<std::uint16_t> values) {
    std::string data;
    for (std::uint16_t v : values)
        AppendLe16(data, v);
    return data;
}

// FONT data that differs only in weight, naming Arial as a short string.
std::string Font(std::uint16_t weight) {
    std::string data = U16s({200, 0, 0x7FFF, weight, 0});
    BiffPut8(data, 0); // no underline
    BiffPut8(data, 2); // swiss family
    BiffPut8(data, 0); // ANSI character set
    BiffPut8(data, 0);
    data += BiffShortString("Arial");
    return data;
}

//! A cell format record; style formats leave their attributes to the cells that use them.
std::string Xf(std::uint16_t font, bool style) {
    // Style and cell records differ only in this third field and in the fourth attribute byte
    // below.
    std::string data = U16s({font, 0, static_cast<std::uint16_t>(style ? 0xFFF5 : 0x0001)});
    BiffPut8(data, 0x20); // bottom aligned
    BiffPut8(data, 0);
    BiffPut8(data, 0);
    BiffPut8(data, style ? 0xF4 : 0x00);
    data += U16s({0, 0});
    AppendLe32(data, 0);
    AppendLe16(data, 0x20C0); // automatic pattern colours
    return data;
}

std::string WriteAccess() {
    std::string data = U16s({0});
    BiffPut8(data, 0);
    // After an empty user name (length 0, flags 0), the data is padded with spaces to 112 bytes.
    data.append(112 - data.size(), ' ');
    return data;
}

std::string Window1() {
    return U16s({360, 270, 14940, 9150, 0x0038, 0, 0, 1, 600});
}

} // namespace

std::string BiffBofData(std::uint16_t substream) {
    // 0x0600 marks BIFF8; the remaining fields hold the same values in every BOF this code writes.
    std::string data = U16s({0x0600, substream, 0x0DBB, 0x07CC});
    AppendLe32(data, 0x00000041);
    AppendLe32(data, 0x00000006);
    return data;
}

std::vector<TBiffRecord> BiffDefaultGlobals() {
    std::vector<TBiffRecord> records = {
        {btBof, BiffBofData(0x0005)},
        {btInterfaceHdr, U16s({1200})},
        {btMms, U16s({0})},
        {btInterfaceEnd, {}},
        {btWriteAccess, WriteAccess()},
        {btCodePage, U16s({1200})},
        {btDsf, U16s({0})},
        {btRRTabId, {}},
        {btFnGroupCount, U16s({14})},
        {btWindowProtect, U16s({0})},
        {btProtect, U16s({0})},
        {btPassword, U16s({0})},
        {btProt4Rev, U16s({0})},
        {btProt4RevPass, U16s({0})},
        {btWindow1, Window1()},
        {btBackup, U16s({0})},
        {btHideObj, U16s({0})},
        {btDate1904, U16s({0})},
        {btPrecision, U16s({1})},
        {btRefreshAll, U16s({0})},
        {btBookBool, U16s({0})},
    };
    // Font 4 does not exist in BIFF: the fifth record is font 5.
    for (std::uint16_t weight : {400, 400, 400, 400, 700})
        records.push_back({btFont, Font(weight)});
    // Fifteen style formats, indices 0 to 14, come before the single cell format at index 15;
    // style formats 1 and 2 use font 1, and formats 3 and 4 use font 2.
    for (std::uint16_t i = 0; i < 15; ++i) {
        std::uint16_t font = (i == 1 || i == 2) ? 1 : (i == 3 || i == 4) ? 2 : 0;
        records.push_back({btXf, Xf(font, true)});
    }
    records.push_back({btXf, Xf(0, false)});
    // STYLE data: the top bit marks a built-in style and the low bits point at format 0; the two
    // bytes that follow are the built-in style number and the outline level.
    std::string normal = U16s({0x8000});
    BiffPut8(normal, 0);
    BiffPut8(normal, 0xFF);
    records.push_back({btStyle, normal});
    records.push_back({btUsesElfs, U16s({0})});
    records.push_back({btBoundSheet, {}});
    records.push_back({btCountry, U16s({1, 1})});
    records.push_back({btSst, {}});
    records.push_back({btEof, {}});
    return records;
}

std::string BiffNewSheetPrefix(const TBiffNewSheet& sheet) {
    // Number of row blocks, each with a DBCELL record whose position INDEX lists; there are none
    // when the sheet has no cell data.
    std::size_t blocks = sheet.DbCells ? sheet.DbCells->size() : 0;
    std::string out;
    BiffAppendRecord(out, btBof, BiffBofData(0x0010));
    // Kept so that the INDEX placeholder can be filled in once the records after it are written.
    std::size_t indexAt = out.size();
    // Written as zeros of its final size, 16 bytes plus 4 per block, so everything after it
    // already sits where it will stay.
    BiffAppendRecord(out, btIndex, std::string(16 + 4 * blocks, '\0'));
    BiffAppendRecord(out, btCalcMode, U16s({1}));
    BiffAppendRecord(out, btCalcCount, U16s({100}));
    BiffAppendRecord(out, btRefMode, U16s({1}));
    BiffAppendRecord(out, btIteration, U16s({0}));
    std::string delta;
    AppendLeDouble(delta, 0.001);
    BiffAppendRecord(out, btDelta, delta);
    BiffAppendRecord(out, btSaveRecalc, U16s({1}));
    BiffAppendRecord(out, btPrintHeaders, U16s({0}));
    BiffAppendRecord(out, btPrintGridlines, U16s({0}));
    BiffAppendRecord(out, btGridSet, U16s({1}));
    BiffAppendRecord(out, btGuts, U16s({0, 0, 0, 0}));
    BiffAppendRecord(out, btDefaultRowHeight, U16s({0, 255}));
    BiffAppendRecord(out, btWsBool, U16s({0x04C1}));
    BiffAppendRecord(out, btHeader, {});
    BiffAppendRecord(out, btFooter, {});
    BiffAppendRecord(out, btHCenter, U16s({0}));
    BiffAppendRecord(out, btVCenter, U16s({0}));
    std::string setup = U16s({0, 100, 1, 1, 1, 0x0044, 0, 0});
    AppendLeDouble(setup, 0.5);
    AppendLeDouble(setup, 0.5);
    AppendLe16(setup, 1);
    BiffAppendRecord(out, btSetup, setup);
    // INDEX points at DEFCOLWIDTH, so the offset of that record in the prefix is kept.
    std::size_t defColWidthAt = out.size();
    BiffAppendRecord(out, btDefColWidth, U16s({8}));
    // A sheet with no rows writes zeros into DIMENSIONS and INDEX. The prefix size depends only on
    // the block count, which lets a plan measure it before any row or position is known.
    bool empty = sheet.LastRow < 0;
    std::string dimensions;
    AppendLe32(dimensions, empty ? 0 : static_cast<std::uint32_t>(sheet.FirstRow));
    // The last row and column are stored one past the end: rows 0 to 9 give 0 and 10.
    AppendLe32(dimensions, empty ? 0 : static_cast<std::uint32_t>(sheet.LastRow + 1));
    AppendLe16(dimensions, empty ? 0 : static_cast<std::uint16_t>(sheet.FirstColumn));
    AppendLe16(dimensions, empty ? 0 : static_cast<std::uint16_t>(sheet.LastColumn + 1));
    AppendLe16(dimensions, 0);
    BiffAppendRecord(out, btDimensions, dimensions);

    // INDEX: the rows used and where the DBCELL records and DEFCOLWIDTH sit in the stream.
    std::size_t at = indexAt + kBiffHeader;
    // at skips the INDEX header; the first data field stays zero.
    StoreLe32(&out[at], 0);
    StoreLe32(&out[at + 4], empty ? 0 : static_cast<std::uint32_t>(sheet.FirstRow));
    StoreLe32(&out[at + 8], empty ? 0 : static_cast<std::uint32_t>(sheet.LastRow + 1));
    // Positions are absolute in the workbook stream, and Begin is where this sheet's BOF starts.
    StoreLe32(&out[at + 12], static_cast<std::uint32_t>(sheet.Begin + defColWidthAt));
    // Each DBCELL offset counts from the first byte after the prefix, and out now holds the whole
    // prefix, so Begin + out.size() is where the cell table starts.
    for (std::size_t i = 0; i < blocks; ++i)
        StoreLe32(&out[at + 16 + 4 * i],
                  static_cast<std::uint32_t>(sheet.Begin + out.size() + (*sheet.DbCells)[i]));
    return out;
}

std::string BiffNewSheetSuffix(bool selected) {
    std::string out;
    // WINDOW2 data of selected and unselected sheets differs only in the first field.
    std::string window = U16s({static_cast<std::uint16_t>(selected ? 0x06B6 : 0x00B6), 0, 0});
    AppendLe32(window, 64);
    window += U16s({0, 0});
    AppendLe32(window, 0);
    BiffAppendRecord(out, btWindow2, window);
    BiffAppendRecord(out, btEof, {});
    return out;
}

} // namespace tabulex
