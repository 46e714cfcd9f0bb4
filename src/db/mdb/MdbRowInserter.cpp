/*
 * Adds rows to one Access table through the page writer. Insert reads the table definition, fills
 * in autonumbers and encodes the row; EncodeRow records each column's stored bytes in FStored,
 * which Keys then reads. Keys builds one key per index, refusing missing required values,
 * duplicates in unique indexes and characters the text order cannot weigh. PutRow then places the
 * row on a data page. Last, Insert writes the new row count and autonumber into the definition
 * page and adds the keys to each index. Memo and OLE values go to long-value pages through the
 * same PutRow.
 */
#include "db/mdb/MdbRowInserter.h"

#include "db/DbError.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbGeneralSort.h"
#include "db/mdb/MdbIndexEditor.h"
#include "db/mdb/MdbIndexWriter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbUsageMap.h"
#include "db/mdb/MdbValue.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>

namespace tabulex {

namespace {

// Only the low 13 bits of a row pointer hold the row's offset in its page.
constexpr std::uint32_t kRowOffsetMask = 0x1FFF;
constexpr std::size_t kDataHeader = 14;
constexpr std::size_t kMaxRowsPerPage = 255; // a row number is one byte of a row pointer
constexpr std::size_t kMaxRow = 4060;        // largest row Access keeps on a page
constexpr std::uint32_t kGlobalMap = 1 << 8; // page 1, row 0: the file's free pages

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

bool IsLongValue(int type) {
    return type == mtMemo || type == mtOle;
}

} // namespace

// Files whose column was re-created keep the old number in their indexes, which then matches
// the column's display index.
int MdbColumnOfNumber(const TMdbTable& table, int number) {
    // Returns the column's position in Columns(), trying Number first and DisplayIndex second; -1
    // when neither matches.
    const auto& columns = table.Columns();
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].Number == number)
            return static_cast<int>(i);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].DisplayIndex == number)
            return static_cast<int>(i);
    return -1;
}

bool MdbWritableTextOrder(std::uint32_t sortOrder) {
    return MdbTextOrderOf(sortOrder).has_value();
}

// General is the fallback both when no entry has the number and when its sort order maps to no
// text order.
TMdbTextOrder MdbColumnTextOrder(const TMdbDefinition& definition, int number) {
    for (const auto& entry : definition.Columns)
        if (entry.Number == number)
            if (const auto order = MdbTextOrderOf(entry.SortOrder))
                return *order;
    return TMdbTextOrder::General;
}

namespace {

// Sets the version nibble to 4 and the top two bits of the fourth group to binary 10, as a random
// version-4 GUID does, so that group falls between 8000 and BFFF.
std::string RandomGuid() {
    static std::mt19937_64 random{std::random_device{}()};
    const std::uint64_t a = random(), b = random();
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}",
                  static_cast<unsigned>(a >> 32), static_cast<unsigned>(a >> 16 & 0xFFFF),
                  static_cast<unsigned>((a & 0x0FFF) | 0x4000),
                  static_cast<unsigned>((b >> 48 & 0x3FFF) | 0x8000),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

// The first character of a UTF-16LE text that the text order has no weight for.
std::string UnknownCharacter(TMdbTextOrder order, std::string_view utf16) {
    // Steps two bytes per UTF-16 unit and joins a high surrogate with its next unit into one
    // character, skipping characters that have a sort key. An unweighted pair D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200, shown as "U+1F600". "?" means every character had a weight.
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        std::size_t units = 1;
        const unsigned unit =
            static_cast<std::uint8_t>(utf16[i]) | static_cast<std::uint8_t>(utf16[i + 1]) << 8;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < utf16.size())
            units = 2;
        std::string key;
        if (MdbTextSortKey(order, utf16.substr(i, 2 * units), true, key)) {
            i += 2 * (units - 1);
            continue;
        }
        unsigned code = unit;
        if (units == 2) {
            const unsigned low = static_cast<std::uint8_t>(utf16[i + 2]) |
                                 static_cast<std::uint8_t>(utf16[i + 3]) << 8;
            code = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        char text[16];
        std::snprintf(text, sizeof text, "U+%04X", code);
        return text;
    }
    return "?";
}

} // namespace

TMdbRowInserter::TMdbRowInserter(TMdbPageWriter& pages, const TMdbFile& file,
                                 std::shared_ptr<const TMdbTable> table)
    : FPages(pages), FTable(std::move(table)), FAce(file.Header().JetVersion() >= 2) {
    RefuseUnsupported();
    const TMdbDefinition definition =
        TMdbDefinition::Read(FPages, FTable->DefPage(), FTable->Name());
    // Starts from the counts the definition records and widens them to cover every column, so a
    // row has room for the highest column number and variable slot in use.
    FRowColumns = definition.RowColumns;
    FVarColumns = definition.VarColumns;
    for (const TMdbColumn& column : FTable->Columns()) {
        FColumns.push_back(MdbNewColumnOf(column));
        FRowColumns = std::max<std::uint32_t>(FRowColumns, column.Number + 1);
        // Bool columns take no fixed bytes because their value lives in the null mask. FFixedSize
        // ends where the furthest fixed column ends: offset 4 and size 8 give 12.
        if (!column.Fixed)
            FVarColumns = std::max<std::uint32_t>(FVarColumns, column.VarIndex + 1);
        else if (column.Type != mtBool)
            FFixedSize = std::max<std::size_t>(FFixedSize, column.FixedOffset + column.Size);
    }
}

void TMdbRowInserter::RefuseUnsupported() const {
    for (const TMdbColumn& column : FTable->Columns()) {
        std::string why;
        if (column.Type == mtComplex)
            why = ", whose values (attachments, several values or a version history) live in "
                  "a table of their own";
        else if (column.Calculated)
            why = ", whose value Access calculates";
        if (!why.empty())
            throw EDbError("The table " + Quoted(FTable->Name()) + " has the column " +
                           Quoted(column.Name) + why + "; adding rows to it is not supported yet.");
    }
}

std::vector<TMdbInput> TMdbRowInserter::WithAutoNumbers(std::vector<TMdbInput> values,
                                                        TMdbDefinition& definition) const {
    const auto& columns = FTable->Columns();
    // Columns missing at the end become nulls, so values has exactly one entry per column.
    values.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (!columns[i].AutoNumber)
            continue;
        if (columns[i].Type == mtGuid && !values[i]) {
            values[i] = RandomGuid();
        } else if (columns[i].Type == mtLong && !values[i]) {
            // 0x7FFFFFFF is the largest positive 32-bit value, so the counter stops there instead
            // of wrapping.
            if (definition.AutoNumber >= 0x7FFFFFFFu)
                throw EDbError("The autonumber column " + Quoted(columns[i].Name) +
                               " of the table " + Quoted(FTable->Name()) +
                               " has handed out its last number.");
            values[i] = std::to_string(++definition.AutoNumber);
        } else if (columns[i].Type == mtLong) {
            // A number given by hand moves the counter on, never back.
            std::uint8_t bytes[4];
            MdbEncodeFixed(FColumns[i], *values[i], bytes);
            // The two are compared as signed numbers. With the counter at 10, a given 50 moves it
            // to 50 and the next automatic number is 51, while a given 5 or -3 leaves it at 10.
            const auto given = static_cast<std::int32_t>(MdbU32(bytes));
            if (given > static_cast<std::int32_t>(definition.AutoNumber))
                definition.AutoNumber = static_cast<std::uint32_t>(given);
        }
    }
    return values;
}

// Writes one non-null value into row and records in FStored the bytes it is stored as, for Keys to
// build index keys from. Fixed values go at 2 + FixedOffset, the 2 being the column count at the
// start of the row; variable values are appended.
void TMdbRowInserter::EncodeValue(std::size_t i, const std::string& text, std::string& row) {
    const TMdbColumn& column = FTable->Columns()[i];
    const TMdbNewColumn& c = FColumns[i];
    if (column.Type == mtBigInt) {
        long long value = 0;
        // The whole text must parse as a 64-bit integer, so trailing characters as in "12a" are
        // refused.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size())
            throw EDbError("The value " + Quoted(text) + " does not fit the Large Number column " +
                           Quoted(column.Name) + ".");
        PutU64(reinterpret_cast<std::uint8_t*>(row.data()) + 2 + column.FixedOffset,
               static_cast<std::uint64_t>(value));
        FStored[i] = row.substr(2 + column.FixedOffset, 8);
        return;
    }
    if (column.Type == mtExtDateTime || column.Type == mtComplex)
        throw EDbError("The column " + Quoted(column.Name) + " of the table " +
                       Quoted(FTable->Name()) + " has a type this program cannot write yet.");
    if (column.Fixed) {
        auto* at = reinterpret_cast<std::uint8_t*>(row.data()) + 2 + column.FixedOffset;
        MdbEncodeFixed(c, text, at);
        FStored[i] = row.substr(2 + column.FixedOffset, MdbFixedSize(c.Type));
        return;
    }
    std::string bytes;
    MdbAppendVariable(c, text, bytes);
    // An empty encoding of a non-empty text means the value does not fit.
    if (bytes.empty() && !text.empty())
        throw EDbError("The value " + Quoted(text) + " does not fit the column " +
                       Quoted(column.Name) + " of the table " + Quoted(FTable->Name()) + ".");
    FStored[i] = bytes;
    // Memo and OLE bytes go through MdbLongValue, which may place parts as rows owned by
    // kMdbLvalTag on FLongPage through PutRow. The row receives what MdbLongValue returns, while
    // FStored keeps the full value for index keys.
    if (IsLongValue(column.Type))
        row += MdbLongValue(bytes, FTable->Name(), [this](const std::string& longRow) {
            return PutRow(longRow, kMdbLvalTag, FLongPage);
        });
    else
        row += bytes;
}

// The row as Jet4 and ACE keep it: the column count, the fixed-size values at their offsets,
// the variable-size values, their offsets from last to first, their count and the null mask.
std::string TMdbRowInserter::EncodeRow(const std::vector<TMdbInput>& values) {
    const auto& columns = FTable->Columns();
    FStored.assign(columns.size(), std::nullopt);
    // One null-mask bit per column number, rounded up, so 10 columns take 2 bytes. A set bit means
    // the column holds a value.
    std::string mask((FRowColumns + 7) / 8, '\0');
    std::string row;
    AppendU16(row, FRowColumns);
    row.append(FFixedSize, '\0');
    auto setBit = [&](int number) {
        mask[static_cast<std::size_t>(number) / 8] =
            static_cast<char>(mask[static_cast<std::size_t>(number) / 8] | 1 << (number % 8));
    };
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A Bool's value is its mask bit alone, so a missing Bool reads as false and is never
        // refused as required.
        if (values[i] && columns[i].Fixed && columns[i].Type == mtBool) {
            const bool yes = MdbBooleanValue(FColumns[i], *values[i]);
            if (yes)
                setBit(columns[i].Number);
            FStored[i] = std::string(1, yes ? '\1' : '\0');
        } else if (!values[i] && columns[i].Required && columns[i].Type != mtBool) {
            throw EDbError("The column " + Quoted(columns[i].Name) + " of the table " +
                           Quoted(FTable->Name()) + " requires a value.");
        } else if (values[i] && columns[i].Fixed) {
            EncodeValue(i, *values[i], row);
            setBit(columns[i].Number);
        }
    }
    std::vector<std::uint32_t> offsets(FVarColumns, 0);
    // Slots are filled in VarIndex order, and each offset is taken before its value is appended. A
    // null slot therefore gets the same offset as the next slot, which gives it zero length.
    for (std::uint32_t slot = 0; slot < FVarColumns; ++slot) {
        offsets[slot] = static_cast<std::uint32_t>(row.size());
        for (std::size_t i = 0; i < columns.size(); ++i)
            if (!columns[i].Fixed && static_cast<std::uint32_t>(columns[i].VarIndex) == slot &&
                values[i]) {
                EncodeValue(i, *values[i], row);
                setBit(columns[i].Number);
            }
    }
    if (FVarColumns > 0) {
        // The offset past the last value comes first, then the slot offsets from last to first,
        // then the slot count. With no variable columns this whole part is left out.
        AppendU16(row, static_cast<std::uint32_t>(row.size()));
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            AppendU16(row, *it);
        AppendU16(row, FVarColumns);
    }
    row += mask;
    if (row.size() > kMaxRow)
        throw EDbError("A row of the table " + Quoted(FTable->Name()) + " takes " +
                       std::to_string(row.size()) + " bytes; Access allows " +
                       std::to_string(kMaxRow) + " bytes per row outside Memo and OLE values.");
    return row;
}

// Finds a logical index over the same columns in the same order, for messages only; "?" when none
// matches.
std::string TMdbRowInserter::IndexName(const TMdbStoredIndex& index) const {
    for (const TMdbIndex& logical : FTable->Indexes()) {
        if (logical.Columns.size() != index.Columns.size())
            continue;
        bool same = true;
        for (std::size_t k = 0; k < index.Columns.size(); ++k)
            same =
                same && logical.Columns[k] == MdbColumnOfNumber(*FTable, index.Columns[k].Number);
        if (same)
            return logical.Name;
    }
    return "?";
}

std::vector<TMdbRowInserter::TKey>
TMdbRowInserter::Keys(const TMdbDefinition& definition,
                      const std::vector<TMdbInput>& values) const {
    std::vector<TKey> keys;
    for (std::size_t n = 0; n < definition.Indexes.size(); ++n) {
        const TMdbStoredIndex& index = definition.Indexes[n];
        auto refuse = [&](const std::string& why) {
            throw EDbError("The index " + Quoted(IndexName(index)) + " of the table " +
                           Quoted(FTable->Name()) + " " + why);
        };
        TKey key{n, {}};
        std::size_t nulls = 0;
        std::string shown;
        for (const TMdbStoredKeyColumn& part : index.Columns) {
            const int c = MdbColumnOfNumber(*FTable, part.Number);
            if (c < 0)
                refuse("names a column the table does not have.");
            const TMdbColumn& column = FTable->Columns()[static_cast<std::size_t>(c)];
            const auto& stored = FStored[static_cast<std::size_t>(c)];
            // A column counts as null when EncodeRow stored nothing for it. Bool columns are never
            // counted, whether stored or not.
            if (!stored && column.Type != mtBool)
                ++nulls;
            shown += (shown.empty() ? "" : ", ") + (values[static_cast<std::size_t>(c)]
                                                        ? *values[static_cast<std::size_t>(c)]
                                                        : std::string("NULL"));
            // Only a non-null text or memo value whose column sort order has no writable key form
            // is refused.
            const bool text = column.Type == mtText || column.Type == mtMemo;
            for (const auto& entry : definition.Columns)
                if (text && stored && entry.Number == column.Number &&
                    !MdbWritableTextOrder(entry.SortOrder))
                    refuse("orders its text in a sort order whose index keys this program cannot "
                           "write yet; the row is not added.");
            TMdbIndexColumn keyColumn;
            keyColumn.Column = static_cast<std::size_t>(c);
            keyColumn.Type = static_cast<TMdbColumnType>(column.Type);
            keyColumn.Ascending = part.Ascending;
            keyColumn.TextOrder = MdbColumnTextOrder(definition, column.Number);
            std::optional<std::string_view> value;
            if (stored)
                value = *stored;
            if (!MdbAppendIndexKey(keyColumn, FAce, value, key.Bytes))
                refuse("cannot order the character " +
                       UnknownCharacter(keyColumn.TextOrder, *stored) + " of " +
                       Quoted(*values[static_cast<std::size_t>(c)]) +
                       " as Access does; the row is not added.");
        }
        // When every key column is null, an IgnoreNulls index gets no key at all. When any column
        // is null, a unique index skips its duplicate check, so rows with nulls never clash.
        if (nulls > 0 && index.Required())
            refuse("requires a value in each of its columns.");
        if (nulls == index.Columns.size() && index.IgnoreNulls())
            continue;
        // The check reads the index as the pages stand now, before this row's own keys are
        // inserted.
        if (index.Unique() && nulls == 0 &&
            TMdbIndexEditor(FPages, FTable->DefPage(), index.Root).Contains(key.Bytes))
            refuse("already holds the value " + Quoted(shown) +
                   "; the row would repeat it in a unique index.");
        keys.push_back(std::move(key));
    }
    return keys;
}

// Allocates a data page for owner, with its free-space field set to the page size less the 14-byte
// header and the owner at offset 4. Only the table's own data pages go into its owned-page map,
// and a full map refuses the row. Every new page is then marked with false in the file's global
// map.
std::uint32_t TMdbRowInserter::NewPage(std::uint32_t owner) {
    const std::uint32_t page = FPages.Allocate();
    TMdbPageBytes& bytes = FPages.Change(page);
    bytes[0] = 0x01;
    bytes[1] = 0x01;
    PutU16(bytes.data() + 2, kMdbPageSize - kDataHeader);
    PutU32(bytes.data() + 4, owner);
    if (owner == FTable->DefPage()) {
        const TMdbDefinition definition =
            TMdbDefinition::Read(FPages, FTable->DefPage(), FTable->Name());
        if (!TMdbUsageMap(FPages, definition.OwnedMap).Mark(page, true))
            throw EDbError("The page map of the table " + Quoted(FTable->Name()) +
                           " cannot take another page yet; compact the database in Access "
                           "first.");
    }
    TMdbUsageMap(FPages, kGlobalMap).Mark(page, false);
    return page;
}

std::uint32_t TMdbRowInserter::PutRow(const std::string& row, std::uint32_t owner,
                                      std::uint32_t& openPage) {
    // With no open page yet, the table's owned pages are searched from the highest number down for
    // a data page of this table, so the last page is filled before new ones are taken. Pages past
    // the end of the file are skipped.
    if (openPage == 0 && owner == FTable->DefPage()) {
        const TMdbDefinition definition =
            TMdbDefinition::Read(FPages, FTable->DefPage(), FTable->Name());
        const std::vector<std::uint32_t> owned = TMdbUsageMap(FPages, definition.OwnedMap).Pages();
        for (auto it = owned.rbegin(); it != owned.rend() && openPage == 0; ++it) {
            if (*it >= FPages.PageCount())
                continue;
            const TMdbPageBytes& bytes = FPages.Read(*it);
            if (bytes[0] == 0x01 && MdbU32(bytes.data() + 4) == owner)
                openPage = *it;
        }
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (openPage != 0) {
            const TMdbPageBytes& bytes = FPages.Read(openPage);
            // Rows fill a page from its end downward while the row-pointer table grows up from the
            // header; the row count sits at offset 12.
            const std::uint32_t rows = MdbU16(bytes.data() + 12);
            std::uint32_t low = kMdbPageSize;
            for (std::uint32_t r = 0; r < rows; ++r)
                low = std::min<std::uint32_t>(low, MdbU16(bytes.data() + kDataHeader + 2 * r) &
                                                       kRowOffsetMask);
            // Room is needed for the row plus one more pointer. With 3 rows, end is 14 + 8 = 22;
            // if the lowest row starts at 3000, a 500-byte row fits and goes at 2500.
            const std::size_t end = kDataHeader + 2 * (rows + 1);
            if (rows < kMaxRowsPerPage && low >= row.size() + end) {
                const auto start = static_cast<std::uint32_t>(low - row.size());
                TMdbPageBytes& page = FPages.Change(openPage);
                std::copy(row.begin(), row.end(), page.begin() + start);
                PutU16(page.data() + kDataHeader + 2 * rows, start);
                PutU16(page.data() + 12, rows + 1);
                const std::uint32_t free = MdbU16(page.data() + 2);
                const auto used = static_cast<std::uint32_t>(row.size() + 2);
                // The free-space field drops by the row and its two-byte pointer, never below
                // zero.
                PutU16(page.data() + 2, free > used ? free - used : 0);
                return MdbRowPointer(openPage, rows);
            }
        }
        // A page without room is replaced by a new one and the row is tried once more. A row that
        // does not fit even an empty page reaches the error below.
        openPage = NewPage(owner);
    }
    throw EDbError("A row of the table " + Quoted(FTable->Name()) + " does not fit a page.");
}

std::uint32_t TMdbRowInserter::Insert(const std::vector<TMdbInput>& given) {
    // Held pages are spilled before anything of this row is read, while no page reference is held.
    FPages.SpillIfLarge();
    TMdbDefinition definition = TMdbDefinition::Read(FPages, FTable->DefPage(), FTable->Name());
    const std::vector<TMdbInput> values = WithAutoNumbers(given, definition);
    const std::string row = EncodeRow(values);
    // Keys must follow EncodeRow, which fills FStored, and come before PutRow, so a refused key
    // leaves no data row on a page.
    const std::vector<TKey> keys = Keys(definition, values);
    const std::uint32_t rowId = PutRow(row, FTable->DefPage(), FDataPage);
    TMdbPageBytes& tdef = FPages.Change(FTable->DefPage());
    PutU32(tdef.data() + TMdbDefinition::RowCountOffset, definition.RowCount + 1);
    PutU32(tdef.data() + TMdbDefinition::AutoNumberOffset, definition.AutoNumber);
    // Keys are added only once the row pointer is known, since each index entry points at the row.
    for (const TKey& key : keys)
        TMdbIndexEditor(FPages, FTable->DefPage(), definition.Indexes[key.Index].Root)
            .Insert(key.Bytes, rowId);
    return rowId;
}

} // namespace tabulex
