/*
 * Deletes rows of one table in place through the page writer. Delete refuses tables with complex
 * columns and reads the stored definition. For each row it seeks with a cursor, builds the row's
 * index keys while the values can still be read, frees its long values and flags it deleted.
 * Afterwards it lowers the row count and removes index entries once per index root: a direct
 * descent for rows with a key, one walk over the index for the rest. MdbRowKey rebuilds a key the
 * way the row inserter makes it, and MdbCheckChangeable refuses files this code cannot change.
 */
#include "db/mdb/MdbTableEditor.h"

#include "db/DbError.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbIndexEditor.h"
#include "db/mdb/MdbIndexWriter.h"
#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbRowInserter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbValue.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace tabulex {

namespace {

// Access marks a deleted row with both flags; the target of a moved row carries the first
// alone, so that scans pass over it.
constexpr std::uint32_t kDeletedRow = 0xC000;
// Row-offset entries keep flags in their top two bits and the offset in the low 13 bits.
// Long-value headers keep an inline bit, a one-page bit and a 30-bit length; e.g. 0x40000123 is a
// one-page value of 0x123 = 291 bytes.
constexpr std::uint32_t kOverflowRow = 0x4000;
constexpr std::uint32_t kRowOffsetMask = 0x1FFF;
constexpr std::uint32_t kLongValueInline = 0x80000000u;
constexpr std::uint32_t kLongValueOnePage = 0x40000000u;
constexpr std::uint32_t kLongValueLength = 0x3FFFFFFFu;
// A chain longer than the file has pages loops.
constexpr std::size_t kMaxChain = 1u << 24;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

// The checks run in order (encryption, Jet3 format, non-zero page key), and the first one that
// holds throws with the file's path quoted.
void MdbCheckChangeable(const TMdbFile& file) {
    const std::string name = Quoted(file.Path());
    if (file.IsEncrypted())
        throw EDbReadOnly("The Access database " + name +
                          " is encrypted, so it is opened read-only: changing encrypted "
                          "databases is not supported yet.");
    if (file.IsJet3())
        throw EDbReadOnly("The Access database " + name + " is in the " +
                          file.Header().FormatName() +
                          " format, which this program can read but not change.");
    if (file.Header().PageKey() != 0)
        throw EDbReadOnly("The Access database " + name +
                          " stores its pages encoded, which this program can read but not "
                          "change yet.");
}

TMdbTableEditor::TMdbTableEditor(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file,
                                 std::shared_ptr<const TMdbTable> table)
    : FPages(pages), FFile(std::move(file)), FTable(std::move(table)) {}

void TMdbTableEditor::RefuseOwnedValues() const {
    for (const TMdbColumn& column : FTable->Columns())
        if (column.Type == mtComplex)
            throw EDbError("The table " + Quoted(FTable->Name()) + " has the column " +
                           Quoted(column.Name) +
                           ", whose values (attachments, several values or a version history) "
                           "live in a table of their own; deleting its rows is not supported "
                           "yet.");
}

// A row id packs the page above the low byte and the row below it; e.g. 0x12A03 is row 3 of page
// 0x12A. The page must be a data page owned by owner, with the row below the count at offset 12.
// The row's 2-byte offset entry starts at offset 14. Returns false for a row already flagged,
// which lets Delete count each row once.
bool TMdbTableEditor::MarkDeleted(std::uint32_t rowId, std::uint32_t owner, bool followOverflow) {
    const std::uint32_t page = rowId >> 8;
    const std::uint32_t row = rowId & 0xFF;
    TMdbPageBytes& bytes = FPages.Change(page);
    if (bytes[0] != 0x01 || MdbU32(bytes.data() + 4) != owner || row >= MdbU16(bytes.data() + 12))
        throw EDbDamaged("The row " + std::to_string(row) + " of page " + std::to_string(page) +
                         " of the table " + Quoted(FTable->Name()) + " cannot be found.");
    std::uint8_t* entry = bytes.data() + 14 + 2 * row;
    const std::uint32_t offset = MdbU16(entry);
    if ((offset & kDeletedRow) == kDeletedRow)
        return false;
    PutU16(entry, offset | kDeletedRow);
    // A row moved off its page leaves its address behind, pointing to where it lives now.
    if (followOverflow && (offset & kOverflowRow)) {
        const std::uint32_t start = offset & kRowOffsetMask;
        if (start + 4 > kMdbPageSize)
            throw EDbDamaged("A moved row of the table " + Quoted(FTable->Name()) +
                             " points nowhere.");
        const std::uint32_t target = MdbU32(bytes.data() + start);
        MarkDeleted(target, owner, false);
    }
    return true;
}

// A field shorter than the 12-byte header (null or empty) and an inline value own no pages. A
// one-page value is a single row on a long-value page, found at offset 4 of the header.
void TMdbTableEditor::FreeLongValue(std::string_view field) {
    if (field.size() < 12)
        return;
    const auto* header = reinterpret_cast<const std::uint8_t*>(field.data());
    const std::uint32_t lengthAndFlags = MdbU32(header);
    if (lengthAndFlags & kLongValueInline)
        return;
    std::uint32_t pageRow = MdbU32(header + 4);
    if (lengthAndFlags & kLongValueOnePage) {
        MarkDeleted(pageRow, kMdbLvalTag, false);
        return;
    }
    // Each row of a chain starts with the address of the next one.
    std::size_t left = lengthAndFlags & kLongValueLength;
    // Row n ends where row n-1 starts, and row 0 ends at the page end. E.g. a row starting at 3000
    // whose predecessor starts at 3500 carries 496 data bytes after its 4-byte link. The walk
    // stops on a zero link, when no length is left, on a bad page or row, or at kMaxChain.
    for (std::size_t n = 0; pageRow != 0 && left > 0 && n < kMaxChain; ++n) {
        const TMdbPageBytes& bytes = FPages.Read(pageRow >> 8);
        const std::uint32_t row = pageRow & 0xFF;
        if (bytes[0] != 0x01 || row >= MdbU16(bytes.data() + 12))
            break;
        const std::uint32_t start = MdbU16(bytes.data() + 14 + 2 * row) & kRowOffsetMask;
        const std::uint32_t end =
            row == 0 ? kMdbPageSize : MdbU16(bytes.data() + 14 + 2 * (row - 1)) & kRowOffsetMask;
        if (end < start + 4)
            break;
        const std::uint32_t next = MdbU32(bytes.data() + start);
        left -= std::min<std::size_t>(left, end - start - 4);
        MarkDeleted(pageRow, kMdbLvalTag, false);
        pageRow = next;
    }
}

std::size_t TMdbTableEditor::Delete(const std::vector<std::uint32_t>& rowIds) {
    RefuseOwnedValues();
    const TMdbDefinition definition =
        TMdbDefinition::Read(FPages, FTable->DefPage(), FTable->Name());
    std::vector<int> longColumns;
    for (std::size_t i = 0; i < FTable->Columns().size(); ++i) {
        const int type = FTable->Columns()[i].Type;
        if (type == mtMemo || type == mtOle)
            longColumns.push_back(static_cast<int>(i));
    }
    // Each descent decodes a few pages; for many rows one walk over the index costs less.
    constexpr std::size_t kMaxDescents = 256;
    // Up to 256 rows get keys for direct descents. Beyond that, every row goes to Unkeyed and is
    // removed by a single walk over each index.
    const bool descend = rowIds.size() <= kMaxDescents;
    // Jet versions 2 and above are taken as ACE, which changes how Decimal keys order.
    const bool ace = FFile->Header().JetVersion() >= 2;
    std::vector<TIndexEntries> entries(definition.Indexes.size());
    TMdbCursor cursor(FFile, FTable);
    std::unordered_set<std::uint32_t> deleted;
    for (const std::uint32_t rowId : rowIds) {
        FPages.SpillIfLarge();
        // A repeated id or a row the cursor cannot reach is skipped before any key is built or
        // page changed.
        if (deleted.count(rowId) || !cursor.Seek(rowId))
            continue;
        // Keys are built before the row is flagged, while the cursor still reads its values.
        // Entries for rows that MarkDeleted then declines are filtered out later against deleted.
        for (std::size_t n = 0; n < definition.Indexes.size(); ++n) {
            std::string key;
            if (descend && MdbRowKey(cursor, *FTable, definition, definition.Indexes[n], ace, key))
                entries[n].Keyed.emplace_back(std::move(key), rowId);
            else
                entries[n].Unkeyed.insert(rowId);
        }
        for (const int column : longColumns)
            FreeLongValue(cursor.StoredField(column));
        if (MarkDeleted(rowId, FTable->DefPage(), true))
            deleted.insert(rowId);
    }
    // With nothing deleted, neither the definition page nor any index is touched.
    if (deleted.empty())
        return 0;
    TMdbPageBytes& tdef = FPages.Change(FTable->DefPage());
    const auto count = static_cast<std::uint32_t>(deleted.size());
    // The count drops by the rows deleted, clamped at zero; e.g. a stored count of 3 with 5
    // deleted gives 0.
    PutU32(tdef.data() + TMdbDefinition::RowCountOffset,
           definition.RowCount > count ? definition.RowCount - count : 0);
    // Several logical indexes can share one root. Its entries are removed once, with the entries
    // gathered for the first index that lists it.
    std::unordered_set<std::uint32_t> roots;
    for (std::size_t n = 0; n < definition.Indexes.size(); ++n)
        if (roots.insert(definition.Indexes[n].Root).second)
            RemoveEntries(definition.Indexes[n].Root, entries[n], deleted);
    return deleted.size();
}

// A descent to the leaf is a few pages; the walk reads every page of the index, so it runs
// once, for all rows whose entry the descent could not remove.
void TMdbTableEditor::RemoveEntries(std::uint32_t root, TIndexEntries& entries,
                                    const std::unordered_set<std::uint32_t>& deleted) {
    // A key whose descent finds no entry moves to Unkeyed, so the walk still removes that row. Ids
    // never flagged deleted are left out of both passes.
    TMdbIndexEditor index(FPages, FTable->DefPage(), root);
    for (const auto& [key, rowId] : entries.Keyed)
        if (deleted.count(rowId) && !index.RemoveEntry(key, rowId))
            entries.Unkeyed.insert(rowId);
    std::unordered_set<std::uint32_t> rest;
    for (const std::uint32_t rowId : entries.Unkeyed)
        if (deleted.count(rowId))
            rest.insert(rowId);
    if (!rest.empty())
        index.RemoveRows(rest);
}

// Each key column is turned into the bytes the row inserter would store. A Bool becomes one byte
// from its value and is never null, a null gives an empty optional, text and memo are re-encoded
// from the text, and other fixed columns use their stored bytes. Any other variable type, or a
// column the table lacks, gives false.
bool MdbRowKey(TMdbCursor& cursor, const TMdbTable& table, const TMdbDefinition& definition,
               const TMdbStoredIndex& index, bool ace, std::string& key) {
    for (const TMdbStoredKeyColumn& part : index.Columns) {
        const int c = MdbColumnOfNumber(table, part.Number);
        if (c < 0)
            return false;
        const TMdbColumn& column = table.Columns()[static_cast<std::size_t>(c)];
        std::optional<std::string> stored;
        if (column.Type == mtBool) {
            stored = std::string(1, cursor.Boolean(c) ? '\1' : '\0');
        } else if (cursor.IsNull(c)) {
        } else if (column.Type == mtText || column.Type == mtMemo) {
            // The column's sort order is looked up by column number in the stored definition. A
            // text order the key writer cannot reproduce gives false, so the row goes to the walk
            // instead.
            for (const auto& entry : definition.Columns)
                if (entry.Number == column.Number && !MdbWritableTextOrder(entry.SortOrder))
                    return false;
            stored.emplace();
            MdbAppendVariable(MdbNewColumnOf(column), cursor.Text(c), *stored);
        } else if (column.Fixed) {
            stored = std::string(cursor.StoredField(c));
        } else {
            return false;
        }
        TMdbIndexColumn keyColumn;
        keyColumn.Column = static_cast<std::size_t>(c);
        keyColumn.Type = static_cast<TMdbColumnType>(column.Type);
        keyColumn.Ascending = part.Ascending;
        keyColumn.TextOrder = MdbColumnTextOrder(definition, column.Number);
        // A type the key writer does not know (Date/Time Extended, say) leaves the entry to
        // the walk over the whole index.
        try {
            if (!MdbAppendIndexKey(keyColumn, ace, stored, key))
                return false;
        } catch (const EDbError&) {
            return false;
        }
    }
    return true;
}

} // namespace tabulex
