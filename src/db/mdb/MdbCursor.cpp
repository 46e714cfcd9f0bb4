/*
 * Walks the rows of one table page by page and decodes the columns of the current row. The
 * constructor opens its own libmdb handle and table definition, checks the table's usage map
 * against the file's page count, precomputes a layout per column and rewinds. Next takes each data
 * page the map names from NextPage, which checks the page's type and owner, and LocateRow finds
 * each row's bytes, following rows that moved; Seek jumps to a single row id. Columns are decoded
 * lazily: Crack splits the current row into fields on first use, and the caches in FCells are
 * keyed by FGeneration, which each located row increments. Returned views point into the current
 * page or a column's cache, both of which a later row can replace.
 */
#include "db/mdb/MdbCursor.h"

#include "db/DbError.h"
#include "db/mdb/MdbQuiet.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

namespace tabulex {

namespace {

// An entry of a page's row table keeps these two flags in its top bits and the row's start within
// the page in its low 13 bits.
constexpr std::uint16_t kDeletedRow = 0x8000;  // the row was deleted (or moved elsewhere)
constexpr std::uint16_t kOverflowRow = 0x4000; // the row holds a pointer to its data
constexpr std::uint16_t kOffsetMask = 0x1FFF;
// A moved row followed more than this many times is reported as damage, which also stops pointers
// that loop.
constexpr int kMaxOverflowHops = 4;
// Row ids are page << 8 | row, so only 256 rows per page can be addressed.
constexpr unsigned kMaxRowsPerPage = 256; // row numbers are one byte wide

// Bits of a long value's first word: inline means the data follows the 12-byte header, one-page
// means it fills one LVAL row, neither means a chain of rows. The low 30 bits hold the length.
constexpr std::uint32_t kLongValueInline = 0x80000000;
constexpr std::uint32_t kLongValueOnePage = 0x40000000;
constexpr std::uint32_t kLongValueLength = 0x3FFFFFFF;

// Calculated columns (ACE) keep their last result behind a 20-byte header whose bytes 16 to
// 19 hold the length of what follows.
std::string_view Unwrap(std::string_view bytes) {
    // Fewer than 20 bytes give an empty view, which callers then read as null or empty.
    if (bytes.size() < 20)
        return {};
    const std::uint32_t length = MdbU32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 16);
    // The stored length is clamped to the bytes present: 30 bytes with a stored length of 50 give
    // the last 10 bytes.
    return bytes.substr(20, std::min<std::size_t>(length, bytes.size() - 20));
}

// A calculated Decimal keeps its result in the 16-byte DECIMAL layout (reserved word, scale,
// sign, high 32 bits, low 64 bits), not in a column's 17-byte one.
constexpr std::size_t kCalculatedDecimalSize = 16;

// Bytes a fixed-size type needs; 0 for the variable ones.
std::size_t NeededSize(int type) {
    // Raw bytes shorter than this make IsNull true and make the numeric readers return 0.
    switch (type) {
    case mtByte:
        return 1;
    case mtInt:
        return 2;
    case mtLong:
    case mtFloat:
    case mtComplex:
        return 4;
    case mtMoney:
    case mtDouble:
    case mtDateTime:
    case mtBigInt:
        return 8;
    case mtGuid:
        return 16;
    case mtNumeric:
        return 17;
    case mtExtDateTime:
        return 39;
    default:
        return 0;
    }
}

// Only calculated Decimals use the 16-byte form; stored ones keep 17 bytes.
std::size_t NeededSize(const TMdbColumn& info) {
    if (info.Calculated && info.Type == mtNumeric)
        return kCalculatedDecimalSize;
    return NeededSize(info.Type);
}

const std::uint8_t* Bytes8(std::string_view view) {
    return reinterpret_cast<const std::uint8_t*>(view.data());
}

template <typename T>
void AppendInteger(std::string& out, T value) {
    // 24 chars hold any 64-bit integer with its sign.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

} // namespace

TMdbCursor::TMdbCursor(std::shared_ptr<TMdbFile> file, std::shared_ptr<const TMdbTable> table)
    : FFile(std::move(file)), FTable(std::move(table)) {
    FJet3 = FFile->IsJet3();
    FHandle = FFile->NewHandle();
    FEntry.mdb = FHandle.get();
    // snprintf cuts a name longer than libmdb's fixed field rather than overflowing it.
    std::snprintf(FEntry.object_name, sizeof FEntry.object_name, "%s", FTable->Name().c_str());
    FEntry.object_type = MDB_TABLE;
    FEntry.table_pg = FTable->DefPage();
    {
        TMdbQuiet quiet;
        FDef.reset(mdb_read_table(&FEntry));
    }
    // libmdb gives no definition when the table's pages cannot be read.
    if (!FDef)
        throw EDbDamaged(
            FFile->DamagedMessage("the pages of table \"" + FTable->Name() + "\" cannot be found"));
    // CheckPages needs FDef. Rewind must come last to reset the scan state and libmdb's page
    // position.
    CheckPages();
    PlanLayout();
    const std::size_t columns = FTable->Columns().size();
    FFields.resize(columns);
    FCells.resize(columns);
    FComplex.resize(columns);
    Rewind();
}

TMdbCursor::~TMdbCursor() = default;

void TMdbCursor::PlanLayout() {
    // Fixed data starts after the row's column count, 1 byte in Jet3 and 2 otherwise. A Jet4
    // column at FixedOffset 4 with Size 4 spans row bytes 6 to 10.
    const std::uint32_t countSize = FJet3 ? 1 : 2;
    for (const TMdbColumn& column : FTable->Columns()) {
        TColumnLayout layout;
        layout.Type = column.Type;
        layout.Bit = static_cast<unsigned>(column.Number);
        layout.Fixed = column.Fixed;
        layout.FixedStart = countSize + static_cast<std::uint32_t>(column.FixedOffset);
        layout.FixedEnd = layout.FixedStart + static_cast<std::uint32_t>(column.Size);
        layout.VarIndex = static_cast<unsigned>(column.VarIndex);
        layout.Needed = static_cast<std::uint32_t>(NeededSize(column));
        layout.Calculated = column.Calculated;
        // A plain Bool has no bytes in the row; its value is its bit in the null mask.
        layout.MaskOnly = column.Type == mtBool && !column.Calculated;
        FLayout.push_back(layout);
    }
}

void TMdbCursor::CheckPages() const {
    // libmdb's page walk stops quietly at a page it cannot read, which would deliver part of
    // a table as if it were all of it. The usage map names every page the table owns: one
    // beyond the end of the file means the file was cut off.
    const std::uint8_t* map = FDef->usage_map;
    const std::size_t size = FDef->map_sz;
    const std::uint32_t pages = FFile->PageCount();
    // A table without a usable map could not be checked, so it is refused.
    if (!map || size < 5)
        throw EDbDamaged(
            FFile->DamagedMessage("the page map of table \"" + FTable->Name() + "\" is missing"));
    std::uint32_t last = 0;
    // Map type 0 is an inline bitmap: bit b of byte i (from 5) stands for page start + (i - 5) * 8
    // + b. For example, start 100, byte 6, bit 2 gives page 110.
    if (map && size >= 5 && map[0] == 0) {
        const std::uint32_t start = MdbU32(map + 1);
        for (std::size_t i = 5; i < size; ++i)
            for (int bit = 0; bit < 8; ++bit)
                if (map[i] & (1 << bit))
                    last = std::max<std::uint32_t>(
                        last, start + static_cast<std::uint32_t>((i - 5) * 8 + bit));
    } else if (map && size >= 5 && map[0] == 1) {
        // Map type 1 lists 4-byte numbers of map pages, each of whose bits from byte 4 on cover
        // (PageSize - 4) * 8 pages. That is 32736 pages for a 4096-byte page.
        const std::uint32_t perMapPage = (FFile->PageSize() - 4) * 8;
        std::vector<std::uint8_t> buffer;
        for (std::size_t j = 0; 1 + 4 * j + 4 <= size; ++j) {
            const std::uint32_t mapPage = MdbU32(map + 1 + 4 * j);
            if (mapPage == 0)
                continue;
            const std::uint8_t* data = FFile->ReadPage(mapPage, buffer);
            // An unreadable map page counts by its own number, so one lying beyond the end trips
            // the check below.
            if (!data) {
                last = std::max(last, mapPage);
                continue;
            }
            // Pages that are not usage-map pages (type 0x05) are ignored.
            if (data[0] != 0x05)
                continue;
            for (std::uint32_t i = 4; i < FFile->PageSize(); ++i)
                if (data[i])
                    for (int bit = 0; bit < 8; ++bit)
                        if (data[i] & (1 << bit))
                            last = std::max<std::uint32_t>(
                                last, static_cast<std::uint32_t>(j) * perMapPage + (i - 4) * 8 +
                                          static_cast<std::uint32_t>(bit));
        }
    }
    // last stays 0 for an empty map, which always passes.
    if (last >= pages)
        throw EDbDamaged(FFile->DamagedMessage("table \"" + FTable->Name() +
                                               "\" is cut off: its page " + std::to_string(last) +
                                               " lies beyond the end of the file"));
}

void TMdbCursor::Rewind() {
    {
        TMdbQuiet quiet;
        mdb_rewind_table(FDef.get());
    }
    FStarted = false;
    FEnded = false;
    FPage = nullptr;
    FRowCount = 0;
    FRowIndex = 0;
    FPagesRead = 0;
    FRow = nullptr;
    FRowSize = 0;
}

void TMdbCursor::Damaged(std::uint32_t page, const std::string& what) const {
    throw EDbDamaged(FFile->DamagedMessage("table \"" + FTable->Name() + "\", page " +
                                           std::to_string(page) + ": " + what));
}

bool TMdbCursor::IsTableDefinition(std::uint32_t page) {
    // Page 0 is the file header, and numbers at or past PageCount lie outside the file.
    if (page == 0 || page >= FFile->PageCount())
        return false;
    const std::uint8_t* data = FFile->ReadPage(page, FOwnerPage);
    // Type 0x02 marks a table definition page.
    return data && data[0] == 0x02;
}

bool TMdbCursor::NextPage() {
    TMdbQuiet quiet;
    const std::uint32_t rowCountOffset = FFile->RowCountOffset();
    const std::uint32_t pageSize = FFile->PageSize();
    // Every so many pages the pages already read are handed back (1 MB of 4 KB pages).
    constexpr std::uint64_t kTrimEvery = 256;
    // Page types of the format: 0x00 (file header) to 0x05 (usage map).
    constexpr std::uint8_t kLastPageType = 0x05;
    // Bounds the walk to one pass over the file plus one, so a map that never ends cannot loop
    // forever.
    while (++FPagesRead <= static_cast<std::uint64_t>(FFile->PageCount()) + 1) {
        if (FPagesRead % kTrimEvery == 0)
            FFile->TrimResidentPages();
        // The map is walked here rather than by libmdb's page walk, which passes over a page
        // it cannot use without a word: every page the map names either holds rows of this
        // table, belongs to another object (a map not yet updated), or is damaged.
        const gint32 next =
            mdb_map_find_next(FHandle.get(), FDef->usage_map, FDef->map_sz, FDef->cur_phys_pg);
        // A next of 0 leaves page at 0, which ends the table below.
        int page = 0;
        const std::uint8_t* data = nullptr;
        if (next < 0) {
            // libmdb's own walk reads into the handle's buffer, so data points there rather than
            // into FRowPage.
            page = mdb_read_next_dpg(FDef.get()); // a map type libmdb walks page by page
            data = FHandle->pg_buf;
        } else if (next > 0) {
            FDef->cur_phys_pg = static_cast<guint32>(next);
            // Read in place: a copy of every page through libmdb cost more than its rows.
            data = FFile->ReadScanPage(static_cast<std::uint32_t>(next), FRowPage);
            if (!data)
                Damaged(static_cast<std::uint32_t>(next), "the page cannot be read");
            page = next;
        }
        if (page <= 0)
            return false;
        // Only the first page of a file is of type 0; a zeroed page is a hole in the file.
        if (data[0] > kLastPageType || data[0] == 0x00)
            Damaged(static_cast<std::uint32_t>(page), "the page is no page of an Access file");
        // Pages of other types in the map, such as index pages, are skipped without error.
        if (data[0] != 0x01)
            continue;
        // A data page of another table is skipped only when its owner really is a table
        // definition; any other owner is damage.
        if (const std::uint32_t owner = MdbU32(data + 4); owner != FTable->DefPage()) {
            if (!IsTableDefinition(owner))
                Damaged(static_cast<std::uint32_t>(page),
                        "its rows belong to page " + std::to_string(owner) + ", which is no table");
            continue;
        }
        FPage = data;
        FPageNumber = static_cast<std::uint32_t>(page);
        // The most 2-byte row entries that fit between the count and the page end: with the count
        // at offset 12 in a 4096-byte page, (4096 - 12 - 2) / 2 = 2041.
        const unsigned fit = (pageSize - rowCountOffset - 2) / 2;
        const unsigned count = MdbU16(data + rowCountOffset);
        if (count > fit)
            Damaged(FPageNumber, "its row count " + std::to_string(count) + " does not fit");
        // Rows beyond 256 could not be given a row id, so they are not visited.
        FRowCount = std::min(count, kMaxRowsPerPage);
        FRowIndex = 0;
        return true;
    }
    return false;
}

bool TMdbCursor::Next() {
    // Once the end has been reached, or after a Seek, only Rewind restarts the scan.
    if (FEnded)
        return false;
    FStarted = true;
    for (;;) {
        if (!FPage || FRowIndex >= FRowCount) {
            if (!NextPage()) {
                FEnded = true;
                FPage = nullptr;
                FRow = nullptr;
                return false;
            }
            continue;
        }
        // The index moves on before LocateRow, so a deleted or unreadable row is skipped by the
        // next turn of the loop.
        const unsigned row = FRowIndex++;
        // The row id packs page and row: row 5 of page 300 gives 300 << 8 | 5 = 76805.
        if (LocateRow(FPage, row, (FPageNumber << 8) | row))
            return true;
    }
}

// Reads the page through libmdb's buffer. The page must be a data page owned by this table, or the
// result is false.
bool TMdbCursor::Seek(std::uint32_t rowId) {
    FStarted = true;
    FEnded = true; // a scan has to start again with Rewind
    FPage = nullptr;
    const std::uint32_t page = rowId >> 8;
    // Page 0 and pages past the file hold no rows.
    if (page == 0 || page >= FFile->PageCount())
        return false;
    {
        TMdbQuiet quiet;
        if (!mdb_read_pg(FHandle.get(), page))
            return false;
    }
    const std::uint8_t* data = FHandle->pg_buf;
    if (data[0] != 0x01 || MdbU32(data + 4) != FTable->DefPage())
        return false;
    return LocateRow(data, rowId & 0xFF, rowId);
}

// Moves the scan: the cursor is rewound both before and after counting, so any current row is
// lost.
std::int64_t TMdbCursor::CountRows() {
    Rewind();
    std::int64_t count = 0;
    while (Next())
        ++count;
    Rewind();
    return count;
}

// Rows fill a page from its end backwards, so a row ends where the row before it starts, and row 0
// ends at the page end. For example, entries 0x0F00 and 0x0E80 make row 1 span 0x0E80 to 0x0F00,
// 128 bytes. flags is set even when the bounds fail.
bool TMdbCursor::RowBounds(const TMdbFile& file, const std::uint8_t* page, unsigned row,
                           std::uint32_t& start, std::uint32_t& end, std::uint16_t& flags) {
    const std::uint32_t rowCountOffset = file.RowCountOffset();
    const std::uint32_t pageSize = file.PageSize();
    const unsigned count = MdbU16(page + rowCountOffset);
    const std::uint32_t entry = rowCountOffset + 2 + 2 * row;
    if (row >= count || row >= kMaxRowsPerPage || entry + 2 > pageSize)
        return false;
    const std::uint16_t value = MdbU16(page + entry);
    flags = value & (kDeletedRow | kOverflowRow);
    start = value & kOffsetMask;
    end = row == 0 ? pageSize : MdbU16(page + entry - 2) & kOffsetMask;
    return start >= rowCountOffset + 2 && start < end && end <= pageSize;
}

bool TMdbCursor::LocateRow(const std::uint8_t* page, unsigned row, std::uint32_t rowId) {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint16_t flags = 0;
    const bool bounded = RowBounds(*FFile, page, row, start, end, flags);
    // A deleted row is skipped without error, even when its bounds are bad.
    if (flags & kDeletedRow)
        return false;
    if (!bounded) {
        // A row the page lists but whose bytes lie outside it is lost data, not a gap.
        if (row < MdbU16(page + FFile->RowCountOffset()) && row < kMaxRowsPerPage)
            Damaged(rowId >> 8, "row " + std::to_string(row) + " lies outside its page");
        return false;
    }
    const std::uint8_t* data = page;
    // Each hop reads the pointer at the current place: 1 byte row, 3 bytes page. The target's own
    // flags decide whether to hop again.
    for (int hop = 0; flags & kOverflowRow; ++hop) {
        // The row moved: its place holds the row number and page of the data.
        if (hop >= kMaxOverflowHops || end - start < 4)
            Damaged(rowId >> 8, "row " + std::to_string(row) + " points nowhere");
        const unsigned targetRow = data[start];
        const std::uint32_t targetPage = MdbU24(data + start + 1);
        // The target page is read into FOverflowPage, so FRow may point there instead of into the
        // scanned page.
        const std::uint8_t* target = FFile->ReadPage(targetPage, FOverflowPage);
        if (!target || target[0] != 0x01 ||
            !RowBounds(*FFile, target, targetRow, start, end, flags))
            Damaged(targetPage, "row " + std::to_string(targetRow) + ", the moved data of row " +
                                    std::to_string(row) + " of page " + std::to_string(rowId >> 8) +
                                    ", cannot be read");
        data = target;
    }
    FRow = data + start;
    FRowSize = end - start;
    FRowId = rowId;
    // The new generation invalidates every FCells cache, and FCracked forces Crack to run again
    // for this row.
    ++FGeneration;
    FCracked = false;
    return true;
}

void TMdbCursor::Crack() {
    FCracked = true;
    // Every field is reset first, so a row that fails the size checks reads as all null.
    for (TField& field : FFields)
        field = TField{};
    const std::uint8_t* row = FRow;
    const std::uint32_t size = FRowSize;
    const std::uint32_t countSize = FJet3 ? 1 : 2;
    if (!row || size < countSize)
        return;
    const unsigned rowColumns = FJet3 ? row[0] : MdbU16(row);
    // One mask bit per column in the row: 10 columns need 2 bytes.
    const std::uint32_t maskSize = (rowColumns + 7) / 8;
    if (maskSize + countSize > size)
        return;
    const std::uint8_t* mask = row + size - maskSize;

    // The table of variable-length offsets sits before the null mask, last column first.
    std::uint32_t offsets[257];
    unsigned varCount = 0;
    std::uint32_t fixedEnd = size - maskSize;
    std::uint32_t varEnd = fixedEnd;
    if (FTable->HasVariableColumns()) {
        bool valid = false;
        // Jet4 keeps the variable count in the word just before the mask, then varCount + 1
        // offsets going backwards. The last offset marks the end of the variable data.
        if (!FJet3 && size >= maskSize + countSize + 2) {
            const std::uint32_t pos = size - maskSize - 2;
            varCount = MdbU16(row + pos);
            // For example, varCount 3 needs 4 offsets, 8 bytes, plus the row's column count before
            // pos.
            if (varCount <= 256 && (varCount + 1) * 2 + countSize <= pos) {
                for (unsigned i = 0; i <= varCount; ++i)
                    offsets[i] = MdbU16(row + pos - 2 * (i + 1));
                valid = true;
            }
        } else if (FJet3 && size >= maskSize + countSize + 1) {
            // Jet3 keeps one byte per offset plus a jump table that counts the 256-byte
            // boundaries the offsets cross.
            const std::uint32_t pos = size - maskSize - 1;
            varCount = row[pos];
            unsigned jumps = (size - 1) / 256;
            if (pos >= jumps + 1 + varCount + countSize) {
                const std::uint32_t first = pos - jumps - 1;
                if ((first - varCount) / 256 < jumps)
                    --jumps;
                unsigned used = 0;
                for (unsigned i = 0; i <= varCount; ++i) {
                    // Each jump entry holds the index of the first offset past the next 256-byte
                    // boundary. With one entry holding 2, offsets 2 onward get 256 added.
                    while (used < jumps && i == row[pos - used - 1])
                        ++used;
                    offsets[i] = row[first - i] + used * 256;
                }
                valid = true;
            }
        }
        // The variable data bounds the fixed data from above. An inconsistent table drops all
        // variable columns of this row, which then read as null.
        if (valid && offsets[0] <= offsets[varCount] && offsets[varCount] <= size) {
            fixedEnd = offsets[0];
            varEnd = offsets[varCount];
        } else {
            varCount = 0;
        }
    }

    for (std::size_t i = 0; i < FLayout.size(); ++i) {
        const TColumnLayout& column = FLayout[i];
        // Columns numbered at or beyond the row's own count read as null.
        if (column.Bit >= rowColumns)
            continue; // the column was added after this row was written
        const bool notNull = (mask[column.Bit / 8] >> (column.Bit % 8)) & 1;
        TField& field = FFields[i];
        // Present carries the Bool value itself, set or not, rather than a null state.
        if (column.MaskOnly) {
            field.Present = notNull;
            continue;
        }
        if (!notNull)
            continue;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
        if (column.Fixed) {
            start = column.FixedStart;
            end = column.FixedEnd;
            // A fixed column reaching into the variable data is treated as absent.
            if (end > fixedEnd)
                continue;
        } else {
            if (column.VarIndex >= varCount)
                continue;
            start = offsets[column.VarIndex];
            end = offsets[column.VarIndex + 1];
            // Offsets out of order or outside the variable area make the column absent rather than
            // reading stray bytes.
            if (start > end || end > varEnd || start < countSize)
                continue;
        }
        field.Offset = static_cast<std::int32_t>(start);
        field.Size = static_cast<std::int32_t>(end - start);
        field.Present = true;
    }
}

const TMdbCursor::TField& TMdbCursor::Field(int column) {
    // The row is split only on the first access after LocateRow, and at most once per row.
    if (!FCracked)
        Crack();
    return FFields[static_cast<std::size_t>(column)];
}

// Absent and zero-length fields both give an empty view. Calculated columns lose their 20-byte
// header here, except Memo and OLE, whose long-value header must be read first; those are
// unwrapped after ReadLongValue.
std::string_view TMdbCursor::Raw(int column) {
    const TField& field = Field(column);
    if (!field.Present || field.Size == 0)
        return {};
    std::string_view bytes(reinterpret_cast<const char*>(FRow + field.Offset),
                           static_cast<std::size_t>(field.Size));
    const TColumnLayout& layout = FLayout[static_cast<std::size_t>(column)];
    if (layout.Calculated && layout.Type != mtMemo && layout.Type != mtOle)
        return Unwrap(bytes);
    return bytes;
}

bool TMdbCursor::LongValueRow(std::uint32_t pageRow, std::string_view& out) {
    // The page is read into FLongValuePage, so the returned view is only good until the next long
    // value row is read.
    const std::uint8_t* page = FFile->ReadPage(pageRow >> 8, FLongValuePage);
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint16_t flags = 0;
    // Long values live on data pages tagged "LVAL" where others name their table: a damaged
    // page that still looks like a data page must not pass for the value's bytes.
    if (!page || page[0] != 0x01 || std::memcmp(page + 4, "LVAL", 4) != 0 ||
        !RowBounds(*FFile, page, pageRow & 0xFF, start, end, flags))
        return false;
    out = std::string_view(reinterpret_cast<const char*>(page + start), end - start);
    return true;
}

// An empty field yields false with out left empty; a damaged value throws rather than returning
// part of it.
bool TMdbCursor::ReadLongValue(std::string_view field, std::string& out) {
    out.clear();
    if (field.empty())
        return false;
    if (field.size() < 12)
        throw EDbDamaged(FFile->DamagedMessage("table \"" + FTable->Name() +
                                               "\": a long value is cut to " +
                                               std::to_string(field.size()) + " bytes"));
    const std::uint8_t* header = Bytes8(field);
    const std::uint32_t lengthAndFlags = MdbU32(header);
    const std::size_t length = lengthAndFlags & kLongValueLength;
    // Inline data follows the 12-byte header; the stored length is clamped to the bytes present.
    if (lengthAndFlags & kLongValueInline) {
        out.assign(field.substr(12, std::min(length, field.size() - 12)));
        return true;
    }
    // Bytes 4 to 7 of the header give the page << 8 | row of the first row holding the data.
    std::uint32_t pageRow = MdbU32(header + 4);
    std::string_view row;
    if (lengthAndFlags & kLongValueOnePage) {
        if (!LongValueRow(pageRow, row))
            Damaged(pageRow >> 8,
                    "the long value in row " + std::to_string(pageRow & 0xFF) + " cannot be read");
        out.assign(row.substr(0, std::min(length, row.size())));
        return true;
    }
    // A chain of rows, each starting with the page and row of the next one. The set of rows
    // seen stops a damaged chain that loops. A chain that ends before the value's length
    // would give a value cut short: that is an error, never a shorter value.
    std::unordered_set<std::uint32_t> seen;
    while (out.size() < length) {
        // A zero pointer before the length is reached means the chain ended early.
        if (pageRow == 0 || !seen.insert(pageRow).second || !LongValueRow(pageRow, row) ||
            row.size() < 4)
            Damaged(pageRow >> 8, "a long value of " + std::to_string(length) +
                                      " bytes breaks off after " + std::to_string(out.size()) +
                                      " bytes at row " + std::to_string(pageRow & 0xFF));
        // The first 4 bytes of each chain row point to the next row; only the rest is data, cut so
        // the total never exceeds length.
        pageRow = MdbU32(Bytes8(row));
        out.append(row.substr(4, std::min(length - out.size(), row.size() - 4)));
    }
    return true;
}

std::string_view TMdbCursor::ComplexText(int column) {
    // The field's first 4 bytes are a key into the column's values.
    std::string_view raw = Raw(column);
    if (raw.size() < 4)
        return {};
    auto& values = FComplex[static_cast<std::size_t>(column)];
    // The values are fetched once per column and kept for the cursor's life; a key with no entry
    // reads as empty.
    if (!values)
        values = FFile->ComplexValues(*FTable, column);
    const auto found = values->find(static_cast<std::int32_t>(MdbU32(Bytes8(raw))));
    return found == values->end() ? std::string_view() : std::string_view(found->second);
}

bool TMdbCursor::IsNull(int column) {
    const TColumnLayout& layout = FLayout[static_cast<std::size_t>(column)];
    const bool present = Field(column).Present;
    // A plain Bool is never null; an unset bit reads as False.
    if (layout.MaskOnly)
        return false;
    if (!present)
        return true;
    switch (layout.Type) {
    case mtDateTime:
    case mtExtDateTime: {
        TDbDateTime value;
        // A date that cannot be decoded, such as one outside years 1 to 9999, counts as null.
        return !DecodeDateTime(column, value);
    }
    case mtComplex:
        return ComplexText(column).empty();
    case mtBool:
        return Raw(column).empty();
    default:
        // Fixed types shorter than their size are null; variable types (Needed 0) are null only
        // when absent.
        return layout.Needed > 0 && Raw(column).size() < layout.Needed;
    }
}

void TMdbCursor::FormatText(int column, std::string& out) {
    const TColumnLayout& layout = FLayout[static_cast<std::size_t>(column)];
    const std::string_view raw = Raw(column);
    const std::uint8_t* p = Bytes8(raw);
    // Too few bytes leave out empty, the same as null.
    if (raw.size() < layout.Needed)
        return;
    switch (layout.Type) {
    case mtBool:
        out = Boolean(column) ? "True" : "False";
        break;
    case mtByte:
        AppendInteger(out, p[0]);
        break;
    case mtInt:
        AppendInteger(out, static_cast<std::int16_t>(MdbU16(p)));
        break;
    case mtLong:
        AppendInteger(out, static_cast<std::int32_t>(MdbU32(p)));
        break;
    case mtBigInt:
        AppendInteger(out, static_cast<std::int64_t>(MdbU64(p)));
        break;
    case mtMoney:
        // Money is a 64-bit count in ten-thousandths.
        AppendCurrencyText(out, static_cast<std::int64_t>(MdbU64(p)));
        break;
    case mtNumeric:
        if (layout.Calculated)
            AppendCalculatedDecimalText(out, p, raw.size());
        else
            AppendDecimalText(out, p, raw.size(),
                              FTable->Columns()[static_cast<std::size_t>(column)].Scale);
        break;
    case mtFloat:
        AppendDouble(out, FloatToDouble(MdbFloat(p)));
        break;
    case mtDouble:
        AppendDouble(out, MdbDouble(p));
        break;
    case mtDateTime:
    case mtExtDateTime: {
        TDbDateTime value;
        if (DecodeDateTime(column, value))
            AppendDateTimeText(out, value);
        break;
    }
    case mtGuid:
        AppendGuidText(out, p);
        break;
    case mtText:
        FFile->AppendText(out, p, raw.size());
        break;
    case mtMemo: {
        // The long value is kept in the column's byte cache, so the Memo is read once more only
        // when its text is formatted again.
        std::string& bytes = FCells[static_cast<std::size_t>(column)].Bytes;
        ReadLongValue(raw, bytes);
        std::string_view text = layout.Calculated ? Unwrap(bytes) : std::string_view(bytes);
        FFile->AppendText(out, Bytes8(text), text.size());
        break;
    }
    case mtComplex:
        out.assign(ComplexText(column));
        break;
    default:
        // Types not listed are shown as hexadecimal of their bytes.
        AppendHexUpper(out, Bytes(column));
        break;
    }
}

std::string_view TMdbCursor::Text(int column) {
    TCell& cell = FCells[static_cast<std::size_t>(column)];
    // Formatted at most once per row; the view stays valid until this column is formatted for
    // another row.
    if (cell.TextGeneration != FGeneration) {
        cell.Text.clear();
        FormatText(column, cell.Text);
        cell.TextGeneration = FGeneration;
    }
    return cell.Text;
}

std::string_view TMdbCursor::Bytes(int column) {
    const TMdbColumn& info = FTable->Columns()[static_cast<std::size_t>(column)];
    switch (info.Type) {
    case mtOle: {
        TCell& cell = FCells[static_cast<std::size_t>(column)];
        // OLE values are read and unwrapped at most once per row.
        if (cell.BytesGeneration != FGeneration) {
            ReadLongValue(Raw(column), cell.Bytes);
            if (info.Calculated)
                cell.Bytes = std::string(Unwrap(cell.Bytes));
            cell.BytesGeneration = FGeneration;
        }
        return cell.Bytes;
    }
    case mtBinary:
        return Raw(column);
    default:
        // Variable types this layer does not decode come back as stored bytes; every known type
        // returns its text.
        if (NeededSize(info.Type) == 0 && info.Type != mtText && info.Type != mtMemo &&
            info.Type != mtComplex && info.Type != mtBool)
            return Raw(column); // types this layer does not know: the stored bytes
        return Text(column);
    }
}

TMdbValue TMdbCursor::Value(int column) {
    TMdbValue value;
    const TMdbColumn& info = FTable->Columns()[static_cast<std::size_t>(column)];
    // A plain Bool is checked before IsNull because it is never null: True is -1, False 0.
    if (info.Type == mtBool && !info.Calculated) {
        value.Kind = TMdbValue::Integer;
        value.Int = Boolean(column) ? -1 : 0;
        return value;
    }
    if (IsNull(column))
        return value;
    const std::uint8_t* p = Bytes8(Raw(column));
    switch (info.Type) {
    case mtBool:
    case mtByte:
    case mtInt:
    case mtLong:
    case mtBigInt:
        value.Kind = TMdbValue::Integer;
        value.Int = Int64(column);
        break;
    case mtFloat:
        value.Kind = TMdbValue::Real;
        value.Double = FloatToDouble(MdbFloat(p));
        break;
    case mtDouble:
        value.Kind = TMdbValue::Real;
        value.Double = MdbDouble(p);
        break;
    case mtMoney:
    case mtNumeric: {
        const std::string_view text = Text(column);
        // Up to 15 significant digits fit a double exactly enough, so they become Real. Longer
        // values stay text to keep every digit: "12345678901234.5678" has 18 and stays text.
        if (SignificantDigits(text) <= 15) {
            value.Kind = TMdbValue::Real;
            std::from_chars(text.data(), text.data() + text.size(), value.Double);
        } else {
            value.Kind = TMdbValue::Text;
            value.Bytes = text;
        }
        break;
    }
    case mtDateTime:
    case mtExtDateTime:
    case mtText:
    case mtMemo:
    case mtGuid:
    case mtComplex:
        value.Kind = TMdbValue::Text;
        value.Bytes = Text(column);
        break;
    default:
        // Binary, OLE and unknown types come back as bytes.
        value.Kind = TMdbValue::Blob;
        value.Bytes = Bytes(column);
        break;
    }
    return value;
}

bool TMdbCursor::Boolean(int column) {
    const TMdbColumn& info = FTable->Columns()[static_cast<std::size_t>(column)];
    // A plain Bool is its mask bit; a calculated Bool keeps a byte, where any nonzero value is
    // True.
    if (info.Type == mtBool && !info.Calculated)
        return Field(column).Present;
    if (info.Type == mtBool) {
        const std::string_view raw = Raw(column);
        return !raw.empty() && raw[0] != 0;
    }
    return Int64(column) != 0;
}

std::int64_t TMdbCursor::Int64(int column) {
    const TColumnLayout& info = FLayout[static_cast<std::size_t>(column)];
    // Bools read -1 for True and 0 for False.
    if (info.Type == mtBool)
        return Boolean(column) ? -1 : 0;
    const std::string_view raw = Raw(column);
    const std::uint8_t* p = Bytes8(raw);
    if (raw.size() < info.Needed)
        return 0;
    switch (info.Type) {
    case mtByte:
        return p[0];
    case mtInt:
        return static_cast<std::int16_t>(MdbU16(p));
    case mtLong:
    case mtComplex:
        return static_cast<std::int32_t>(MdbU32(p));
    case mtBigInt:
        return static_cast<std::int64_t>(MdbU64(p));
    // Other types go through Double and are rounded half away from zero: Money 2.5 gives 3. Values
    // that are not finite or are too large for 64 bits give 0.
    default: {
        const double value = Double(column);
        return std::isfinite(value) && std::fabs(value) < 9.2e18 ? std::llround(value) : 0;
    }
    }
}

double TMdbCursor::Double(int column) {
    const TColumnLayout& info = FLayout[static_cast<std::size_t>(column)];
    const std::string_view raw = Raw(column);
    const std::uint8_t* p = Bytes8(raw);
    if (raw.size() < info.Needed)
        return 0;
    switch (info.Type) {
    case mtBool:
    case mtByte:
    case mtInt:
    case mtLong:
    case mtBigInt:
        // Int64 handles these types without calling Double, so the two never recurse into each
        // other.
        return static_cast<double>(Int64(column));
    case mtFloat:
        return FloatToDouble(MdbFloat(p));
    case mtDouble:
        return MdbDouble(p);
    case mtMoney:
        // A stored 12345 gives 1.2345.
        return static_cast<double>(static_cast<std::int64_t>(MdbU64(p))) / 10000.0;
    case mtDateTime:
    case mtExtDateTime: {
        TDbDateTime value;
        // Dates read as their day serial; an undecodable date gives 0.
        return DateTime(column, value) ? value.Serial : 0;
    }
    default: {
        const std::string_view text = Text(column);
        double value = 0;
        // Text that does not parse as a number leaves value at 0.
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }
    }
}

bool TMdbCursor::DateTime(int column, TDbDateTime& out) {
    return DecodeDateTime(column, out);
}

bool TMdbCursor::DecodeDateTime(int column, TDbDateTime& out) {
    TCell& cell = FCells[static_cast<std::size_t>(column)];
    // Both the decoded value and its validity are cached per row, so IsNull and the readers decode
    // each date once.
    if (cell.DateGeneration != FGeneration) {
        const int type = FLayout[static_cast<std::size_t>(column)].Type;
        const std::string_view raw = Raw(column);
        cell.Date = TDbDateTime{};
        // A plain date needs its 8-byte double serial; fewer bytes make the date invalid.
        if (type == mtDateTime)
            cell.DateValid =
                raw.size() >= 8 && DateTimeFromSerial(MdbDouble(Bytes8(raw)), cell.Date);
        else if (type == mtExtDateTime)
            cell.DateValid = DecodeExtendedDateTime(Bytes8(raw), raw.size(), cell.Date);
        else
            cell.DateValid = false;
        cell.DateGeneration = FGeneration;
    }
    out = cell.Date;
    return cell.DateValid;
}

} // namespace tabulex
