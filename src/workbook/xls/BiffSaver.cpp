/*
 * Writes a workbook as an XLS compound file whose workbook stream holds the globals, the shared
 * string table and every sheet, in that order. A TBiffSaver maps the sheets of the source file, if
 * there is one, to their new places and plans the byte size of each sheet. It then builds the
 * globals with the BOUNDSHEET position fields still zero and runs the string table writer once,
 * only to count its bytes. With those sizes every sheet's start is known, so the BOUNDSHEET fields
 * are filled in before anything is written, and the stream is then written in one pass with the
 * string table streamed between the two halves of the globals. Sheets from the source are copied
 * byte for byte, with only their INDEX and DIMENSIONS records rewritten, and added rows come from
 * the book's temporary file.
 */
#include "workbook/xls/BiffSaver.h"

#include "platform/Strings.h"
#include "workbook/Workbook.h"
#include "workbook/WorkbookError.h"
#include "workbook/WorkbookTempFile.h"
#include "workbook/WorkbookText.h"
#include "workbook/xls/BiffDefaults.h"
#include "workbook/xls/BiffSheetData.h"
#include "workbook/xls/BiffSource.h"
#include "workbook/xls/BiffSst.h"

#include <algorithm>
#include <stdexcept>

namespace tabulex {

namespace {

// Every damage error raised by the saver carries the same prefix.
[[noreturn]] void Damaged(const std::string& what) {
    throw EWorkbookDamaged("The file is damaged: " + what);
}

} // namespace

namespace {

// Everything the saver needs about one sheet in the new order. Source is null for a new sheet, and
// Data is null when there are no rows to add. Size is the sheet's byte count in the output, Begin
// is its stream position (set in Save), and IndexSize is the data length of the source INDEX
// record, 0 when there is none.
struct TSheetPlan {
    const TWorkbookSheet* Sheet = nullptr;
    const TBiffSourceSheet* Source = nullptr;
    const TBiffSheetData* Data = nullptr;
    std::uint64_t Size = 0;
    std::uint64_t Begin = 0;
    std::uint32_t IndexSize = 0;
    bool Selected = false;
};

// Holds the state of one save; Save runs the steps in the order in which they depend on one
// another.
class TBiffSaver {
public:
    TBiffSaver(const TWorkbook& book, const std::filesystem::path& path)
        : FBook(book), FSource(book.BiffSource()), FPath(path) {}
    void Save();

private:
    void PlanSheets();
    void MapSheets();
    std::string BuildGlobals();
    void AppendBoundSheets(std::string& out);
    //! Writes the shared string table, whose first byte has the stream position position.
    void WriteSst(const TBiffSstWriter::TSink& sink, std::uint64_t position);
    void PatchGroup(std::vector<TBiffRecord>& group, int& supBookIndex);
    void WriteSheet(TCompoundFileWriter& writer, const TSheetPlan& plan);
    void WriteKept(TCompoundFileWriter& writer, const TSheetPlan& plan);
    void WriteAppended(TCompoundFileWriter& writer, const TSheetPlan& plan);
    void CopySource(TCompoundFileWriter& writer, std::uint64_t from, std::uint64_t to);
    void CopyTemp(TCompoundFileWriter& writer, const TWorkbookSheetData& data);
    std::string ReadSource(std::uint64_t at, std::size_t length);
    // Gives -1 for an index outside the map and otherwise the new position that the map holds for
    // that source sheet.
    int Mapped(int sourceIndex) const {
        return sourceIndex >= 0 && sourceIndex < static_cast<int>(FSourceToNew.size())
                   ? FSourceToNew[sourceIndex]
                   : -1;
    }

    const TWorkbook& FBook;
    TBiffSource* FSource;
    std::filesystem::path FPath;
    std::vector<TSheetPlan> FPlans;
    std::vector<int> FSourceToNew;
    // Active tab in the new order; it stays 0 when the source names none or its active sheet has
    // no new place.
    int FActive = 0;
    // Position, among the SUPBOOK records, of the workbook's reference to itself, found while the
    // globals are built. EXTERNSHEET entries are compared against it, so it must be set by a
    // SUPBOOK that comes earlier in the stream.
    int FSelfSupBook = -1;
    // Offsets within the globals string of each BOUNDSHEET's 4-byte position field, one per plan
    // and in plan order.
    std::vector<std::size_t> FBoundSheetAt;
    //! Where the shared string table goes in the globals: it is streamed, not held.
    std::size_t FSstAt = 0;
};

std::uint16_t IndexSizeOf(TBiffSource& source, const TBiffSourceSheet& sheet) {
    // Reads only the record header, whose length field is the INDEX data size.
    if (sheet.Layout.IndexAt < 0)
        return 0;
    char head[kBiffHeader];
    source.Stream().ReadAt(sheet.Begin + sheet.Layout.IndexAt, kBiffHeader, head);
    return LoadLe16(head + 2);
}

//! How much longer the INDEX record of a sheet with added rows gets: one entry per new block.
std::int64_t IndexGrowth(const TSheetPlan& plan) {
    // There is no growth for a new sheet, a kept sheet or a sheet whose source has no INDEX.
    if (!plan.Source || !plan.Data || plan.Source->Layout.IndexAt < 0)
        return 0;
    std::size_t blocks = plan.Source->Layout.DbCells.size() + plan.Data->DbCells().size();
    // Four bytes per block, minus the blocks the old record already had room for: with 3 source
    // blocks, IndexSize 28 and 2 new blocks, the record grows by 4 * 5 - 12 = 8 bytes.
    return static_cast<std::int64_t>(4 * blocks) - (static_cast<std::int64_t>(plan.IndexSize) - 16);
}

void TBiffSaver::MapSheets() {
    if (!FSource)
        return;
    // Source sheet names in source order; MapSourceSheets turns them into the map that Mapped
    // reads.
    std::vector<std::string_view> names;
    for (const auto& sheet : FSource->Sheets)
        names.emplace_back(sheet.Name);
    FSourceToNew = MapSourceSheets(FBook.Sheets(), names);
    for (const TBiffRecord& record : FSource->Globals)
        if (record.Type == btWindow1 && record.Data.size() >= 12) {
            // An active sheet with no place in the book maps to -1 and falls back to the first
            // tab.
            FActive = std::max(0, Mapped(LoadLe16(record.Data.data() + 10)));
            break;
        }
}

void TBiffSaver::PlanSheets() {
    for (std::size_t j = 0; j < FBook.Sheets().size(); ++j) {
        const TWorkbookSheet& sheet = FBook.Sheets()[j];
        TSheetPlan plan;
        plan.Sheet = &sheet;
        plan.Selected = static_cast<int>(j) == FActive;
        plan.Data = dynamic_cast<const TBiffSheetData*>(sheet.Data.get());
        // Empty data on a sheet from the file means nothing to add, so the sheet is copied as it
        // was; a new sheet keeps its empty data and still gets the new-sheet records.
        if (plan.Data && plan.Data->Empty() && sheet.SourceIndex >= 0)
            plan.Data = nullptr;
        std::uint64_t dataSize = plan.Data ? plan.Data->End() - plan.Data->Begin() : 0;
        if (sheet.SourceIndex >= 0) {
            // Assumes FSource is set whenever a sheet has a SourceIndex.
            plan.Source = &FSource->Sheets[sheet.SourceIndex];
            plan.Size = plan.Source->End - plan.Source->Begin;
            plan.IndexSize = IndexSizeOf(*FSource, *plan.Source);
            // Added rows make the sheet longer by their own bytes and by the INDEX growth;
            // WriteAppended must write exactly this many bytes, or every later BOUNDSHEET position
            // would be off.
            if (plan.Data)
                plan.Size += dataSize + IndexGrowth(plan);
        } else {
            TBiffNewSheet layout;
            layout.DbCells = plan.Data ? &plan.Data->DbCells() : nullptr;
            // Measured with an empty layout, because the prefix size depends only on the block
            // count and no position is known yet.
            plan.Size = BiffNewSheetPrefix(layout).size() + dataSize +
                        BiffNewSheetSuffix(plan.Selected).size();
        }
        FPlans.push_back(plan);
    }
}

void TBiffSaver::AppendBoundSheets(std::string& out) {
    for (const TSheetPlan& plan : FPlans) {
        std::string data;
        // Stream position of the sheet, zero for now; Save stores the real value through
        // FBoundSheetAt.
        AppendLe32(data, 0);
        // Visibility and kind come from the source sheet, and new sheets get 0 for both.
        BiffPut8(data, plan.Source ? plan.Source->Visibility : 0);
        BiffPut8(data, plan.Source ? plan.Source->Kind : 0);
        data += BiffShortString(plan.Sheet->Name);
        // Records the offset of the position field, which lies just after this record's header.
        FBoundSheetAt.push_back(out.size() + kBiffHeader);
        BiffAppendRecord(out, btBoundSheet, data);
    }
}

void TBiffSaver::WriteSst(const TBiffSstWriter::TSink& sink, std::uint64_t position) {
    const TWorkbookStrings& strings = FBook.Strings();
    // The counts of references and of distinct strings add the source table to the book's own
    // strings.
    std::uint32_t total =
        static_cast<std::uint32_t>((FSource ? FSource->Sst.Total : 0) + strings.References());
    std::uint32_t unique =
        static_cast<std::uint32_t>((FSource ? FSource->Sst.Entries.size() : 0) + strings.Count());
    TBiffSstWriter sst(sink, position, total, unique);
    // Source entries go first and in order, so a string index from the source names the same text
    // in the new table; the book's strings follow.
    if (FSource)
        for (const TBiffSstEntry& entry : FSource->Sst.Entries)
            sst.Add(entry.Text, entry.Runs, entry.Phonetic);
    std::u16string text;
    strings.ForEach([&](std::string_view utf8) {
        text.clear();
        AppendWorkbookUtf16(utf8, text);
        sst.Add(text);
    });
    // Save calls this twice, once counting and once writing, so both runs must produce the same
    // bytes.
    sst.Finish();
}

//! Reads and writes 16-bit values of a record and its CONTINUE records as one run of bytes.
class TGroupBytes {
public:
    // Offsets count across record boundaries: with a first record of 8224 bytes, offset 8225 is
    // byte 1 of the first CONTINUE. A 16-bit value may straddle the two records, which is why
    // values are built one byte at a time.
    explicit TGroupBytes(std::vector<TBiffRecord>& group) : FGroup(group) {}
    std::size_t Size() const {
        std::size_t size = 0;
        for (const TBiffRecord& r : FGroup)
            size += r.Data.size();
        return size;
    }
    std::uint16_t Get16(std::size_t at) const { return Byte(at) | (Byte(at + 1) << 8); }
    void Set16(std::size_t at, std::uint16_t value) {
        Ref(at) = static_cast<char>(value & 0xFF);
        Ref(at + 1) = static_cast<char>(value >> 8);
    }

private:
    unsigned Byte(std::size_t at) const {
        // Ref only locates the byte, so casting away const in order to share it leaves the group
        // unchanged.
        return static_cast<unsigned char>(const_cast<TGroupBytes*>(this)->Ref(at));
    }
    char& Ref(std::size_t at) {
        for (TBiffRecord& r : FGroup) {
            if (at < r.Data.size())
                return r.Data[at];
            at -= r.Data.size();
        }
        // An offset past the last record means the record claims more bytes than it holds.
        Damaged("a record is shorter than its content says");
    }
    std::vector<TBiffRecord>& FGroup;
};

void TBiffSaver::PatchGroup(std::vector<TBiffRecord>& group, int& supBookIndex) {
    std::string& data = group.front().Data;
    int sheetCount = static_cast<int>(FPlans.size());
    switch (group.front().Type) {
    case btSupBook:
        // The workbook's reference to itself counts its sheets.
        if (data.size() >= 4 && LoadLe16(data.data() + 2) == 0x0401) {
            FSelfSupBook = supBookIndex;
            StoreLe16(&data[0], static_cast<std::uint16_t>(sheetCount));
        }
        // Every SUPBOOK is counted, so the index matches the positions that EXTERNSHEET entries
        // use.
        ++supBookIndex;
        break;
    case btExternSheet: {
        TGroupBytes bytes(group);
        if (bytes.Size() < 2)
            break;
        // The data is a count followed by 6-byte entries of SUPBOOK index, first tab and last tab;
        // the loop also stops where the group's bytes end, whatever the count says.
        std::size_t count = bytes.Get16(0);
        for (std::size_t i = 0; i < count && 2 + 6 * i + 6 <= bytes.Size(); ++i) {
            std::size_t at = 2 + 6 * i;
            // Only entries that point into this workbook name its own sheets, so references to
            // other books are left alone.
            if (static_cast<int>(bytes.Get16(at)) != FSelfSupBook)
                continue;
            for (std::size_t field : {at + 2, at + 4}) {
                auto tab = static_cast<std::int16_t>(bytes.Get16(field));
                // Values that read as negative 16-bit numbers are not mapped; a sheet with no new
                // place maps to -1 and is stored as 0xFFFF.
                if (tab >= 0)
                    bytes.Set16(field, static_cast<std::uint16_t>(Mapped(tab)));
            }
        }
        break;
    }
    case btName:
        // Offset 8 holds a 1-based sheet index, with 0 for a name of the whole workbook: 3 means
        // source sheet 2, which is stored again as its new index plus one.
        if (data.size() >= 10 && LoadLe16(data.data() + 8) > 0) {
            int mapped = Mapped(LoadLe16(data.data() + 8) - 1);
            if (mapped >= 0) {
                StoreLe16(&data[8], static_cast<std::uint16_t>(mapped + 1));
            } else {
                // The sheet is gone: the name stays (formulas count names by position) but
                // becomes a hidden name of the workbook.
                StoreLe16(&data[8], 0);
                StoreLe16(&data[0], LoadLe16(data.data()) | 0x0001);
            }
        }
        break;
    case btWindow1:
        if (data.size() >= 16) {
            // Offsets 10, 12 and 14 hold the active tab, the first tab shown and the number of
            // selected tabs.
            StoreLe16(&data[10], static_cast<std::uint16_t>(FActive));
            // The first tab shown must not scroll the active one out of sight.
            int first = std::min(FActive, std::max(0, Mapped(LoadLe16(data.data() + 12))));
            StoreLe16(&data[12], static_cast<std::uint16_t>(first));
            // At least one tab counts as selected, and never more than the book has.
            int selected = std::clamp<int>(LoadLe16(data.data() + 14), 1, std::max(1, sheetCount));
            StoreLe16(&data[14], static_cast<std::uint16_t>(selected));
        }
        break;
    default:
        break;
    }
}

// The first of these record types marks where the shared string table goes when no SST record has
// come before it; any later SST record is then dropped.
bool ComesAfterStrings(std::uint16_t type) {
    switch (type) {
    case 0x0801: // WebPub
    case 0x080B: // WOpt
    case 0x0863: // BookExt
    case 0x0865: // CrErr
    case 0x0867: // FeatHdr
    case 0x0876: // DConn
    case 0x088C: // Compat12
    case 0x0896: // Theme
    case 0x0897: // GUIDTypeLib
    case 0x089B: // CompressPictures
    case btEof:
        return true;
    default:
        return false;
    }
}

std::string TBiffSaver::BuildGlobals() {
    // Works on a copy, so patching the groups leaves the source's globals untouched.
    std::vector<TBiffRecord> records = FSource ? FSource->Globals : BiffDefaultGlobals();
    std::string out;
    bool sheetsWritten = false;
    bool stringsWritten = false;
    int supBookIndex = 0;
    std::vector<int> tabIds;
    // Each step takes one record together with the CONTINUE records right after it, so a record
    // and its continuation are patched and written together.
    for (std::size_t i = 0; i < records.size();) {
        std::size_t end = i + 1;
        while (end < records.size() && records[end].Type == btContinue)
            ++end;
        std::vector<TBiffRecord> group(records.begin() + i, records.begin() + end);
        i = end;
        std::uint16_t type = group.front().Type;
        // The place is taken before this record is appended, so the string table lands in front of
        // it.
        if (!stringsWritten && ComesAfterStrings(type)) {
            FSstAt = out.size();
            stringsWritten = true;
        }
        switch (type) {
        case btBoundSheet:
            // The first BOUNDSHEET becomes one record per planned sheet, and any further source
            // BOUNDSHEET records are dropped.
            if (!sheetsWritten)
                AppendBoundSheets(out);
            sheetsWritten = true;
            continue;
        case btSst:
            // The SST record itself is dropped; the table's bytes are streamed in at FSstAt when
            // the file is written.
            if (!stringsWritten)
                FSstAt = out.size();
            stringsWritten = true;
            continue;
        case btExtSst:
            continue;
        case btRRTabId: {
            // Sheet ids: a sheet of the file keeps its id, a new sheet gets a fresh one.
            const std::string& old = group.front().Data;
            // Fresh ids start above the highest id in the old list: old ids 1, 2, 3 and the sheets
            // (source 2, new, source 0) give 3, 4, 1.
            int next = 1;
            for (std::size_t k = 0; k + 1 < old.size(); k += 2)
                next = std::max(next, LoadLe16(old.data() + k) + 1);
            std::string data;
            for (const TSheetPlan& plan : FPlans) {
                // A new sheet reads past the old list and so always takes the next fresh id, and
                // so does a source sheet that has no id in the list.
                std::size_t at = plan.Source ? 2 * plan.Sheet->SourceIndex : old.size();
                AppendLe16(data, at + 1 < old.size() ? LoadLe16(old.data() + at)
                                                     : static_cast<std::uint16_t>(next++));
            }
            // Excel leaves the record out when it would not fit one record.
            if (data.size() <= kBiffMaxData)
                BiffAppendRecord(out, btRRTabId, data);
            continue;
        }
        default:
            // Every other record is copied after PatchGroup rewrites any sheet references it
            // holds.
            PatchGroup(group, supBookIndex);
            for (const TBiffRecord& record : group)
                BiffAppendRecord(out, record.Type, record.Data);
        }
    }
    // Without a BOUNDSHEET record, no sheet would be written.
    if (!sheetsWritten)
        Damaged("the workbook globals list no sheets");
    return out;
}

std::string TBiffSaver::ReadSource(std::uint64_t at, std::size_t length) {
    std::string bytes(length, '\0');
    FSource->Stream().ReadAt(at, length, bytes.data());
    return bytes;
}

void TBiffSaver::CopySource(TCompoundFileWriter& writer, std::uint64_t from, std::uint64_t to) {
    std::string chunk;
    while (from < to) {
        // Copies at most 1 MiB at a time, so copying a large sheet needs little memory.
        std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, 1 << 20));
        chunk.resize(length);
        FSource->Stream().ReadAt(from, length, chunk.data());
        writer.Write(chunk);
        from += length;
    }
}

void TBiffSaver::CopyTemp(TCompoundFileWriter& writer, const TWorkbookSheetData& data) {
    // The rows appended to this sheet, read as one range of the temporary file.
    FBook.TempFile()->ReadRange(data.Begin(), data.End() - data.Begin(),
                                [&](std::string_view bytes) { writer.Write(bytes); });
}

void TBiffSaver::WriteKept(TCompoundFileWriter& writer, const TSheetPlan& plan) {
    const TBiffSourceSheet& source = *plan.Source;
    std::int64_t index = source.Layout.IndexAt;
    // With no INDEX, or with the sheet at its old position, the stored positions still hold and
    // the sheet is copied unchanged.
    if (index < 0 || plan.Begin == source.Begin) {
        CopySource(writer, source.Begin, source.End);
        return;
    }
    // The INDEX record holds stream positions: they move with the sheet.
    std::uint64_t indexEnd = source.Begin + index + kBiffHeader + plan.IndexSize;
    std::string record = ReadSource(source.Begin + index, kBiffHeader + plan.IndexSize);
    std::int64_t delta =
        static_cast<std::int64_t>(plan.Begin) - static_cast<std::int64_t>(source.Begin);
    // ibXF and every DBCELL position; zero means "none" and stays.
    for (std::size_t at = kBiffHeader + 12; at + 4 <= record.size(); at += 4) {
        std::uint32_t value = LoadLe32(record.data() + at);
        if (value != 0)
            StoreLe32(&record[at], static_cast<std::uint32_t>(value + delta));
    }
    CopySource(writer, source.Begin, source.Begin + index);
    writer.Write(record);
    CopySource(writer, indexEnd, source.End);
}

void TBiffSaver::WriteAppended(TCompoundFileWriter& writer, const TSheetPlan& plan) {
    const TBiffSourceSheet& source = *plan.Source;
    const TBiffSheetLayout& layout = source.Layout;
    const TBiffSheetData& data = *plan.Data;
    // The new extent covers the old cells and both corners of the added rows.
    TWorkbookExtent extent = layout.Extent;
    extent.AddCell(data.FirstColumn(), data.FirstRow());
    extent.AddCell(data.LastColumn(), data.LastRow());

    // A replacement in the source sheet: Removed bytes at At give way to Bytes, or to the added
    // rows when Rows is set; offsets count from the sheet's Begin.
    struct TEdit {
        std::uint64_t At;
        std::uint64_t Removed;
        std::string Bytes;
        bool Rows = false;
    };
    std::vector<TEdit> edits;
    std::int64_t growth = IndexGrowth(plan);
    // Output position of the byte at source offset at: the sheet's new start plus the offset, plus
    // the INDEX growth for anything after the INDEX.
    auto moved = [&](std::uint64_t at) {
        return plan.Begin + at +
               (layout.IndexAt >= 0 && at > static_cast<std::uint64_t>(layout.IndexAt) ? growth
                                                                                       : 0);
    };
    if (layout.DimensionsAt >= 0) {
        // Reads the header and 14 bytes of data; the whole old record, whatever its length, is
        // replaced.
        std::string old = ReadSource(source.Begin + layout.DimensionsAt, kBiffHeader + 14);
        // Keep whatever larger area the file declared (formatted columns, for instance).
        std::uint32_t oldLastRow = LoadLe32(old.data() + kBiffHeader + 4);
        std::uint16_t oldLastColumn = LoadLe16(old.data() + kBiffHeader + 10);
        std::string dimensions;
        AppendLe32(dimensions, static_cast<std::uint32_t>(extent.FirstRow));
        // The last row and column, stored one past the end, never shrink below what the file
        // declared.
        AppendLe32(dimensions, std::max<std::uint32_t>(oldLastRow, extent.LastRow + 1));
        AppendLe16(dimensions, static_cast<std::uint16_t>(extent.FirstColumn));
        AppendLe16(dimensions, std::max<std::uint16_t>(oldLastColumn, extent.LastColumn + 1));
        AppendLe16(dimensions, 0);
        std::string record;
        BiffAppendRecord(record, btDimensions, dimensions);
        std::uint16_t oldSize = LoadLe16(old.data() + 2);
        edits.push_back(
            {static_cast<std::uint64_t>(layout.DimensionsAt), kBiffHeader + oldSize, record});
    }
    if (layout.IndexAt >= 0) {
        // The old fourth field is kept when the position of DEFCOLWIDTH is unknown.
        std::string old = ReadSource(source.Begin + layout.IndexAt, kBiffHeader + 16);
        std::string index;
        AppendLe32(index, 0);
        AppendLe32(index, static_cast<std::uint32_t>(extent.FirstRow));
        AppendLe32(index, static_cast<std::uint32_t>(extent.LastRow + 1));
        AppendLe32(index, layout.DefColWidthAt >= 0
                              ? static_cast<std::uint32_t>(moved(layout.DefColWidthAt))
                              : LoadLe32(old.data() + kBiffHeader + 12));
        // Old blocks come first, then the new ones, whose offsets count from the inserted rows.
        for (std::uint32_t at : layout.DbCells)
            AppendLe32(index, static_cast<std::uint32_t>(moved(at)));
        for (std::uint32_t at : data.DbCells())
            AppendLe32(index, static_cast<std::uint32_t>(moved(layout.InsertAt) + at));
        std::string record;
        BiffAppendRecord(record, btIndex, index);
        // The new INDEX is exactly IndexGrowth bytes longer than the old one, as PlanSheets
        // counted.
        edits.push_back(
            {static_cast<std::uint64_t>(layout.IndexAt), kBiffHeader + plan.IndexSize, record});
    }
    // The rows go in at InsertAt and remove nothing.
    edits.push_back({layout.InsertAt, 0, {}, true});
    // Ties keep their push order, so a replacement at the same offset as the insertion is written
    // first.
    std::stable_sort(edits.begin(), edits.end(),
                     [](const TEdit& a, const TEdit& b) { return a.At < b.At; });
    std::uint64_t at = 0;
    // Copies the untouched source bytes up to each edit, writes the edit, then resumes after the
    // bytes it removed.
    for (const TEdit& edit : edits) {
        CopySource(writer, source.Begin + at, source.Begin + edit.At);
        if (edit.Rows)
            CopyTemp(writer, data);
        else
            writer.Write(edit.Bytes);
        at = edit.At + edit.Removed;
    }
    CopySource(writer, source.Begin + at, source.End);
}

void TBiffSaver::WriteSheet(TCompoundFileWriter& writer, const TSheetPlan& plan) {
    // A sheet from the file with nothing to add keeps its bytes.
    if (plan.Source && !plan.Data) {
        WriteKept(writer, plan);
        return;
    }
    if (plan.Source) {
        WriteAppended(writer, plan);
        return;
    }
    // A new sheet: without data its layout stays empty, and only the prefix and suffix are
    // written.
    TBiffNewSheet layout;
    layout.Begin = plan.Begin;
    if (plan.Data) {
        layout.FirstRow = plan.Data->FirstRow();
        layout.LastRow = plan.Data->LastRow();
        layout.FirstColumn = plan.Data->FirstColumn();
        layout.LastColumn = plan.Data->LastColumn();
        layout.DbCells = &plan.Data->DbCells();
    }
    writer.Write(BiffNewSheetPrefix(layout));
    if (plan.Data)
        CopyTemp(writer, *plan.Data);
    writer.Write(BiffNewSheetSuffix(plan.Selected));
}

void TBiffSaver::Save() {
    if (FBook.Sheets().empty())
        throw EWorkbookError("A workbook needs at least one sheet");
    // Sheet data is finished first, so its sizes and blocks are final before any plan reads them.
    for (const TWorkbookSheet& sheet : FBook.Sheets())
        if (sheet.Data)
            sheet.Data->Finish();
    // MapSheets sets FActive, which PlanSheets uses for Selected; BuildGlobals needs the plans and
    // sets FSstAt, which the string pass needs.
    MapSheets();
    PlanSheets();
    std::string globals = BuildGlobals();
    std::uint64_t sstSize = 0;
    // A dry run that only counts bytes, because the sheets start after the globals and the full
    // string table.
    WriteSst([&](std::string_view bytes) { sstSize += bytes.size(); }, FSstAt);
    std::uint64_t position = globals.size() + sstSize;
    for (std::size_t j = 0; j < FPlans.size(); ++j) {
        FPlans[j].Begin = position;
        // BOUNDSHEET holds 32-bit positions, so no sheet may start beyond 4 GiB.
        if (position > 0xFFFFFFFFull)
            throw EWorkbookTooLarge("The workbook is larger than an XLS file can be");
        // Fills the placeholder position in the globals that are already built.
        StoreLe32(&globals[FBoundSheetAt[j]], static_cast<std::uint32_t>(position));
        position += FPlans[j].Size;
    }
    TCompoundFileWriter writer(FPath);
    static constexpr std::array<std::uint8_t, 16> kExcelClassId = {
        0x20, 0x08, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    // A file read from disk keeps its root class id and stream name, while a new one gets Excel's
    // class id and the name Workbook.
    writer.SetRootClassId(FSource ? FSource->File().RootClassId() : kExcelClassId);
    writer.BeginStream(FSource ? FSource->StreamName() : "Workbook");
    // Writes the globals up to the string table, then the table itself, then the rest of the
    // globals, so the positions computed above hold.
    writer.Write(std::string_view(globals).substr(0, FSstAt));
    WriteSst([&](std::string_view bytes) { writer.Write(bytes); }, FSstAt);
    writer.Write(std::string_view(globals).substr(FSstAt));
    for (const TSheetPlan& plan : FPlans)
        WriteSheet(writer, plan);
    writer.EndStream();
    if (FSource)
        FSource->File().CopyEntries(writer, {FSource->StreamName()});
    writer.Close();
}

} // namespace

void SaveBiffWorkbook(const TWorkbook& book, const std::filesystem::path& path) {
    // The saver serves one save and is then discarded.
    TBiffSaver(book, path).Save();
}

} // namespace tabulex
