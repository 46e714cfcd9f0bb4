/*
 * Reads an Excel 97-2003 workbook from a compound file. The constructor finds the workbook stream
 * and rejects BIFF5 and encrypted files. ReadGlobals then keeps every globals record and takes the
 * sheet list, the shared strings and the plain cell format from them. ScanSheet then walks each
 * sheet's substream for its layout and extent. Cell texts are read on demand: CellText decodes one
 * whole row into FCachedTexts and answers from it while the sheet and row stay the same.
 * TBiffStreamReader does all record reading through a 64 KiB chunk buffer.
 */
#include "workbook/xls/BiffSource.h"

#include "platform/Strings.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookText.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {

// Every damage report is thrown as EWorkbookDamaged with a common prefix.
[[noreturn]] void Damaged(const std::string& what) {
    throw EWorkbookDamaged("The file is damaged: " + what);
}

//! Reads the records of a range of the workbook stream one after the other.
class TBiffStreamReader {
public:
    // The end of the range is clamped to the stream size, so a range past the stream stops at its
    // end.
    TBiffStreamReader(TCompoundFileStream& stream, std::uint64_t begin, std::uint64_t end)
        : FStream(stream), FNext(begin), FEnd(std::min(end, stream.Size())) {}

    // Returns false when no full header fits before the range end, and throws when the header fits
    // but its data does not; Position then gives the current record's offset in the stream.
    bool Next() {
        FPosition = FNext;
        if (FPosition + kBiffHeader > FEnd)
            return false;
        char head[kBiffHeader];
        Read(FPosition, kBiffHeader, head);
        FType = LoadLe16(head);
        std::size_t length = LoadLe16(head + 2);
        if (FPosition + kBiffHeader + length > FEnd)
            Damaged("a record runs past the end of the workbook stream");
        FData.resize(length);
        Read(FPosition + kBiffHeader, length, FData.data());
        FNext = FPosition + kBiffHeader + length;
        return true;
    }
    std::uint64_t Position() const { return FPosition; }
    std::uint16_t Type() const { return FType; }
    const std::string& Data() const { return FData; }

private:
    // Copies from the cached chunk and reloads a chunk starting at the wanted offset whenever that
    // offset falls outside it; a read crossing the chunk's end, say 4 bytes from 2 bytes before
    // it, takes 2 bytes, reloads and takes the other 2.
    void Read(std::uint64_t at, std::size_t length, char* out) {
        while (length > 0) {
            if (at < FChunkStart || at >= FChunkStart + FChunk.size()) {
                std::size_t size =
                    static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, FStream.Size() - at));
                FChunk.resize(size);
                FStream.ReadAt(at, size, FChunk.data());
                FChunkStart = at;
            }
            std::size_t offset = static_cast<std::size_t>(at - FChunkStart);
            std::size_t take = std::min(length, FChunk.size() - offset);
            std::copy_n(FChunk.data() + offset, take, out);
            at += take;
            out += take;
            length -= take;
        }
    }

    static constexpr std::size_t kChunk = 1 << 16;
    TCompoundFileStream& FStream;
    std::uint64_t FNext;
    std::uint64_t FEnd;
    std::uint64_t FPosition = 0;
    std::uint16_t FType = 0;
    std::string FData;
    std::string FChunk;
    std::uint64_t FChunkStart = 0;
};

// Cell records whose data begins with row and then column, as ScanSheet's default case and ReadRow
// rely on.
bool IsCellRecord(std::uint16_t type) {
    switch (type) {
    case btBlank:
    case btNumber:
    case btRk:
    case btLabelSst:
    case btLabel:
    case btRString:
    case btBoolErr:
    case btFormula:
        return true;
    default:
        return false;
    }
}

// Records that may sit inside a cell table; in ScanSheet the first record outside this set closes
// the table.
bool IsCellTableRecord(std::uint16_t type) {
    return IsCellRecord(type) || type == btRow || type == btMulRk || type == btMulBlank ||
           type == btDbCell || type == btString || type == btArray || type == btSharedFormula ||
           type == btTable;
}

// Maps the BIFF error codes to their display texts; any unknown code shows as #N/A.
std::string ErrorText(std::uint8_t code) {
    switch (code) {
    case 0x00:
        return "#NULL!";
    case 0x07:
        return "#DIV/0!";
    case 0x0F:
        return "#VALUE!";
    case 0x17:
        return "#REF!";
    case 0x1D:
        return "#NAME?";
    case 0x24:
        return "#NUM!";
    default:
        return "#N/A";
    }
}

} // namespace

// A failure to open the compound file is turned into EWorkbookNotExcel carrying the underlying
// message.
TBiffSource::TBiffSource(const std::filesystem::path& path) {
    try {
        FFile = std::make_unique<TCompoundFileReader>(path);
    } catch (const std::exception& e) {
        throw EWorkbookNotExcel(std::string("The file is not an Excel workbook (") + e.what() +
                                ")");
    }
    for (const std::string& name : FFile->RootNames()) {
        // The stream name is kept as listed; a Book stream is only rejected as BIFF5 when no
        // Workbook stream came before it in the list.
        if (SameText(name, "Workbook"))
            FStreamName = name;
        else if (SameText(name, "Book") && FStreamName.empty())
            throw EWorkbookNotExcel("The file is an Excel 5.0/95 workbook; only Excel 97-2003 "
                                    "and Excel 2007 workbooks can be read");
        else if (SameText(name, "EncryptedPackage"))
            throw EWorkbookEncrypted("The workbook is encrypted with a password");
    }
    if (!FStreamName.empty())
        FStream = FFile->OpenStream(FStreamName);
    if (!FStream)
        throw EWorkbookNotExcel("The file is not an Excel workbook");
    // The globals must come first because the sheets' substream offsets come from their BOUNDSHEET
    // records.
    ReadGlobals();
    for (TBiffSourceSheet& sheet : Sheets)
        ScanSheet(sheet);
}

TBiffSource::~TBiffSource() = default;

// The first record must be a BOF of version 0x0600 (BIFF8); every record through the first EOF is
// kept in order, and a FILEPASS record means the stream is encrypted.
void TBiffSource::ReadGlobals() {
    TBiffStreamReader reader(*FStream, 0, FStream->Size());
    if (!reader.Next() || reader.Type() != btBof || reader.Data().size() < 4)
        throw EWorkbookNotExcel("The file is not an Excel workbook");
    std::uint16_t version = LoadLe16(reader.Data().data());
    if (version != 0x0600)
        throw EWorkbookNotExcel("The file is an Excel 5.0/95 workbook or older; only Excel "
                                "97-2003 and Excel 2007 workbooks can be read");
    Globals.push_back({reader.Type(), reader.Data()});
    bool ended = false;
    while (!ended && reader.Next()) {
        if (reader.Type() == btFilePass)
            throw EWorkbookEncrypted("The workbook is encrypted with a password");
        Globals.push_back({reader.Type(), reader.Data()});
        ended = reader.Type() == btEof;
    }
    if (!ended)
        Damaged("the workbook globals have no end");

    // Counts every XF record in order, so a chosen XF's index is its position among all XFs.
    int xfIndex = 0;
    bool formatFound = false;
    for (std::size_t i = 0; i < Globals.size(); ++i) {
        const TBiffRecord& record = Globals[i];
        const std::string& data = record.Data;
        if (record.Type == btBoundSheet) {
            if (data.size() < 8)
                Damaged("a sheet record is too short");
            TBiffSourceSheet sheet;
            // BOUNDSHEET data: substream offset (4 bytes), visibility, kind, then the name with a
            // 1-byte length at offset 6.
            sheet.Begin = LoadLe32(data.data());
            sheet.Visibility = static_cast<std::uint8_t>(data[4]);
            sheet.Kind = static_cast<std::uint8_t>(data[5]);
            std::size_t pos = 6;
            sheet.Name = BiffReadString(data, pos, 1);
            Sheets.push_back(std::move(sheet));
        } else if (record.Type == btSst) {
            // The SST may be split over the CONTINUE records that follow it, so all of them are
            // parsed together.
            std::vector<std::string_view> pieces{data};
            for (std::size_t j = i + 1; j < Globals.size() && Globals[j].Type == btContinue; ++j)
                pieces.emplace_back(Globals[j].Data);
            Sst = ParseBiffSst(pieces);
        } else if (record.Type == btXf) {
            // The first cell format (not a style) with the General number format.
            if (!formatFound && data.size() >= 6 && LoadLe16(data.data() + 2) == 0 &&
                (LoadLe16(data.data() + 4) & 0x0004) == 0) {
                CellFormat = static_cast<std::uint16_t>(xfIndex);
                formatFound = true;
            }
            ++xfIndex;
        }
    }
}

// Nested BOF/EOF pairs (such as embedded charts) raise and lower depth, and only depth-1 records
// of worksheets (Kind 0) shape the layout. InsertAt is set after DIMENSIONS and moves past each
// cell-table record until the first other record closes the table. Without DIMENSIONS it is the
// WINDOW2 position, and failing that the EOF position.
void TBiffSource::ScanSheet(TBiffSourceSheet& sheet) {
    TBiffStreamReader reader(*FStream, sheet.Begin, FStream->Size());
    if (!reader.Next() || reader.Type() != btBof)
        Damaged("the sheet \"" + sheet.Name + "\" does not start where the workbook says");
    TBiffSheetLayout& layout = sheet.Layout;
    int depth = 1;
    bool tableOpen = false;
    bool insertKnown = false;
    while (reader.Next()) {
        std::uint16_t type = reader.Type();
        const std::string& data = reader.Data();
        // Offsets are relative to the sheet's BOF, while End is an absolute stream position.
        std::uint64_t at = reader.Position() - sheet.Begin;
        std::uint64_t after = at + kBiffHeader + data.size();
        if (type == btBof) {
            ++depth;
            continue;
        }
        if (type == btEof && --depth == 0) {
            sheet.End = reader.Position() + kBiffHeader + data.size();
            if (!insertKnown)
                layout.InsertAt = at;
            return;
        }
        if (depth != 1 || sheet.Kind != 0)
            continue;
        // The close check comes before the InsertAt update so that the record ending the table is
        // not counted as part of it.
        if (tableOpen && !IsCellTableRecord(type)) {
            tableOpen = false;
            insertKnown = true;
        }
        if (tableOpen)
            layout.InsertAt = after;
        switch (type) {
        case btIndex:
            layout.IndexAt = static_cast<std::int64_t>(at);
            break;
        case btDefColWidth:
            layout.DefColWidthAt = static_cast<std::int64_t>(at);
            break;
        case btDimensions:
            layout.DimensionsAt = static_cast<std::int64_t>(at);
            layout.InsertAt = after;
            tableOpen = true;
            break;
        case btWindow2:
            // WINDOW2 only fixes the insert point for a sheet without DIMENSIONS, and only if
            // nothing has fixed it yet.
            if (layout.DimensionsAt < 0 && !insertKnown) {
                layout.InsertAt = at;
                insertKnown = true;
            }
            break;
        case btDbCell:
            layout.DbCells.push_back(static_cast<std::uint32_t>(at));
            break;
        case btRow:
            if (data.size() >= 2)
                layout.Extent.AddRow(LoadLe16(data.data()));
            break;
        case btMulRk:
        case btMulBlank:
            if (data.size() >= 6) {
                int row = LoadLe16(data.data());
                // MULRK and MULBLANK give the first column at offset 2 and the last column in
                // their final two bytes, so both ends widen the extent.
                layout.Extent.AddCell(LoadLe16(data.data() + 2), row);
                layout.Extent.AddCell(LoadLe16(data.data() + data.size() - 2), row);
            }
            break;
        default:
            if (IsCellRecord(type) && data.size() >= 4)
                layout.Extent.AddCell(LoadLe16(data.data() + 2), LoadLe16(data.data()));
        }
    }
    // Reaching the end of the stream without the matching EOF means the substream is cut short.
    Damaged("the sheet \"" + sheet.Name + "\" has no end");
}

// Walks the sheet's whole substream on every call and replaces the cache even for non-worksheets,
// which leave it empty. Depth starts at 0 because the first record read is the sheet's own BOF.
void TBiffSource::ReadRow(int sheetIndex, int row) {
    FCachedTexts.clear();
    FCachedSheet = sheetIndex;
    FCachedRow = row;
    const TBiffSourceSheet& sheet = Sheets[sheetIndex];
    if (sheet.Kind != 0)
        return;
    TBiffStreamReader reader(*FStream, sheet.Begin, sheet.End);
    int depth = 0;
    int formulaColumn = -1;
    auto number = [](double value) { return ShortestNumberText(value); };
    while (reader.Next()) {
        std::uint16_t type = reader.Type();
        const std::string& data = reader.Data();
        if (type == btBof)
            ++depth;
        else if (type == btEof)
            --depth;
        // Records without a matching row field are skipped, but a STRING record right after a
        // text-result FORMULA supplies that cell's text; formulaColumn only survives until the
        // next record.
        if (depth != 1 || data.size() < 6 || LoadLe16(data.data()) != row) {
            if (type == btString && formulaColumn >= 0 && depth == 1) {
                std::size_t pos = 0;
                FCachedTexts[formulaColumn] = BiffReadString(data, pos, 2);
            }
            formulaColumn = -1;
            continue;
        }
        formulaColumn = -1;
        int column = LoadLe16(data.data() + 2);
        const char* p = data.data();
        switch (type) {
        case btLabelSst:
            // An SST index outside the table leaves the cell empty.
            if (data.size() >= 10 && LoadLe32(p + 6) < Sst.Entries.size())
                FCachedTexts[column] = WorkbookUtf8(Sst.Entries[LoadLe32(p + 6)].Text);
            break;
        case btLabel:
        case btRString: {
            std::size_t pos = 6;
            FCachedTexts[column] = BiffReadString(data, pos, 2);
            break;
        }
        case btNumber:
            if (data.size() >= 14)
                FCachedTexts[column] = number(LoadLeDouble(p + 6));
            break;
        case btRk:
            if (data.size() >= 10)
                FCachedTexts[column] = number(BiffDecodeRk(LoadLe32(p + 6)));
            break;
        case btMulRk:
            // Entries are 6 bytes from offset 4 (format, then RK value at +2), with the last 2
            // bytes holding the last column; 24 bytes of data give i = 0, 1, 2 at 10, 16 and 22 <=
            // 22, so three cells.
            for (std::size_t i = 0; 4 + 6 * i + 6 <= data.size() - 2; ++i)
                FCachedTexts[column + static_cast<int>(i)] =
                    number(BiffDecodeRk(LoadLe32(p + 4 + 6 * i + 2)));
            break;
        case btBoolErr:
            if (data.size() >= 8)
                FCachedTexts[column] =
                    p[7] ? ErrorText(static_cast<std::uint8_t>(p[6])) : (p[6] ? "TRUE" : "FALSE");
            break;
        case btFormula:
            if (data.size() >= 14) {
                // Bytes 12-13 of 0xFFFF mean the result is not a double; byte 6 then gives the
                // kind: 0 text in a following STRING record, 1 boolean or 2 error code at byte 8;
                // any other kind leaves no text.
                if (LoadLe16(p + 12) != 0xFFFF)
                    FCachedTexts[column] = number(LoadLeDouble(p + 6));
                else if (p[6] == 0)
                    formulaColumn = column;
                else if (p[6] == 1)
                    FCachedTexts[column] = p[8] ? "TRUE" : "FALSE";
                else if (p[6] == 2)
                    FCachedTexts[column] = ErrorText(static_cast<std::uint8_t>(p[8]));
            }
            break;
        default:
            break;
        }
    }
}

// Only one row is cached, so reading cells row by row costs one substream walk per row; a column
// the row lacks yields an empty string.
std::string TBiffSource::CellText(int sheet, int column, int row) {
    if (sheet != FCachedSheet || row != FCachedRow)
        ReadRow(sheet, row);
    auto it = FCachedTexts.find(column);
    return it == FCachedTexts.end() ? std::string() : it->second;
}

} // namespace tabulex
