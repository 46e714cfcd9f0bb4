/*
 * Builds a new table's pages from scratch through a TMdbPageSink. The constructor lays out the
 * columns and registers the indexes, which must all exist before the first row. Insert encodes
 * each row into a reused buffer, derives its index keys from views into it and packs the row onto
 * data pages, with long values on their own pages. Flush writes the pages still open, WriteIndexes
 * builds the index trees and records their roots and distinct counts, and WriteDefinition needs
 * those roots and counts for the definition chain it writes. An index whose text keys cannot be
 * ordered here is left out of the file, and its unique keys are checked in memory instead.
 */
#include "db/mdb/MdbTableWriter.h"

#include "db/DbError.h"
#include "log/Log.h"
#include "platform/Strings.h"

#include <algorithm>
#include <glib.h>

namespace tabulex {

namespace {

constexpr std::uint32_t kMagic = 0x0659; // constant Access writes into definitions
constexpr std::size_t kMaxRow = 4060;    // largest row Access accepts on a Jet4 page
constexpr std::uint32_t kGeneralSortOrder = 0x0409;
constexpr std::uint32_t kIndexMagic = 0x0783; // constant Access writes into index definitions
// The limit matches the ten column slots written for each index in AppendIndexDefinitions.
constexpr std::size_t kMaxIndexColumns = 10;
// Index flags.
constexpr std::uint8_t kIndexUnique = 0x01;
constexpr std::uint8_t kIndexIgnoreNulls = 0x02;
constexpr std::uint8_t kIndexRequired = 0x08;
constexpr std::uint8_t kIndexAlways = 0x80; // set on every index since Access 2000
// This flag goes in each logical index's own entry, a separate byte from the index data flags
// above.
constexpr std::uint8_t kPrimaryKeyIndex = 0x01;

// Only OLE is refused; Memo columns can be indexed.
bool Indexable(TMdbColumnType type) {
    return type != TMdbColumnType::Ole;
}

// Text folded so that letters differing only in case compare equal, in every script.
std::string CaseFolded(const std::string& text) {
    // g_utf8_casefold returns a new string that must be released with g_free; if it gives null,
    // the text is kept unfolded.
    gchar* folded = g_utf8_casefold(text.data(), static_cast<gssize>(text.size()));
    std::string result = folded ? folded : text;
    g_free(folded);
    return result;
}

// A name in a table definition: its length in bytes, then UTF-16LE.
void AppendName(std::string& d, const std::string& name) {
    // The name is encoded as a Memo value would be, and the length counts bytes of that encoded
    // form.
    TMdbNewColumn memo;
    memo.Type = TMdbColumnType::Memo;
    const std::string utf16 = MdbEncodeVariable(memo, name);
    AppendU16(d, static_cast<std::uint32_t>(utf16.size()));
    d += utf16;
}

} // namespace

// The sort order sits above the low byte, which DefinitionBytes writes as a separate field. Layout
// runs first because AddIndex writes into FIndexed, which Layout sizes. The given indexes are
// re-added one by one so each is checked against those accepted before it, which also catches
// repeats within the list.
TMdbTableWriter::TMdbTableWriter(TMdbNewTable definition, std::uint32_t tdefPage, bool system,
                                 bool ace, TMdbPageSink& file)
    : FTable(std::move(definition)), FTdefPage(tdefPage), FSystem(system), FAce(ace), FFile(file),
      FSortOrder(kGeneralSortOrder << 8), FData(tdefPage), FLval(kMdbLvalTag) {
    Layout();
    std::vector<TMdbNewIndex> indexes;
    indexes.swap(FTable.Indexes);
    for (const auto& index : indexes)
        AddIndex(index);
}

// Variable columns are numbered in table order, and fixed ones are packed back to back in the same
// order. E.g. fixed columns of 4 and 8 bytes get offsets 0 and 4, and FFixedSize becomes 12.
void TMdbTableWriter::Layout() {
    std::uint16_t fixed = 0;
    for (const auto& column : FTable.Columns) {
        TLayout layout;
        if (MdbIsVariable(column.Type)) {
            layout.VarIndex = FVarCount++;
        } else {
            layout.FixedOffset = fixed;
            fixed = static_cast<std::uint16_t>(fixed + MdbFixedSize(column.Type));
        }
        FLayout.push_back(layout);
    }
    FFixedSize = fixed;
    FIndexed.assign(FTable.Columns.size(), false);
}

// Fewer values than columns is allowed; the missing trailing ones are null. Keys are computed
// before StoreRow, so a row refused for a required or repeated key is never stored, though its
// long values may already be.
void TMdbTableWriter::Insert(const std::vector<TMdbInput>& values) {
    if (values.size() > FTable.Columns.size())
        throw EDbError("The row for the table \"" + FTable.Name + "\" has " +
                       std::to_string(values.size()) + " values but the table has " +
                       std::to_string(FTable.Columns.size()) + " columns.");
    EncodeRow(values);
    IndexKeys(values);
    const std::uint32_t pointer = StoreRow(FRow);
    for (std::size_t i = 0; i < FIndexes.size(); ++i)
        if (FIndexes[i].Stored && !FKeys[i].empty())
            FIndexes[i].Entries.Add(FKeys[i], pointer, FExempt[i]);
    ++FRowCount;
}

// Names compare case-insensitively. A second primary index is refused with the existing one's
// name. A Descending list shorter than the columns leaves the rest ascending, and every column of
// a primary key becomes required.
void TMdbTableWriter::AddIndex(const TMdbNewIndex& index) {
    if (FRowCount > 0)
        throw EDbError("The index \"" + index.Name +
                       "\" must be created before rows are added "
                       "to the table \"" +
                       FTable.Name + "\".");
    for (const auto& known : FTable.Indexes)
        if (SameText(known.Name, index.Name) || (known.Primary && index.Primary))
            throw EDbError("The table \"" + FTable.Name + "\" already has the index \"" +
                           (index.Primary ? known.Name : index.Name) + "\".");
    if (index.Columns.empty() || index.Columns.size() > kMaxIndexColumns)
        throw EDbError("The index \"" + index.Name + "\" must have 1 to 10 columns.");
    TIndex state;
    state.Definition = index;
    for (std::size_t n = 0; n < index.Columns.size(); ++n) {
        const auto& name = index.Columns[n];
        std::size_t i = 0;
        while (i < FTable.Columns.size() && !SameText(FTable.Columns[i].Name, name))
            ++i;
        if (i == FTable.Columns.size())
            throw EDbError("The index \"" + index.Name + "\" names the column \"" + name +
                           "\", which the table \"" + FTable.Name + "\" does not have.");
        if (!Indexable(FTable.Columns[i].Type))
            throw EDbError("The index \"" + index.Name + "\" names the OLE column \"" + name +
                           "\"; Access does not index OLE columns.");
        if (index.Primary)
            FTable.Columns[i].Required = true;
        FIndexed[i] = true;
        TMdbIndexColumn column;
        column.Column = i;
        column.Type = FTable.Columns[i].Type;
        column.Ascending = n >= index.Descending.size() || !index.Descending[n];
        state.Columns.push_back(column);
    }
    FTable.Indexes.push_back(index);
    FIndexes.push_back(std::move(state));
}

// Bool columns never count as null. A required or primary index refuses any null, while a row with
// nulls is exempt from repeat checks.
void TMdbTableWriter::IndexKeys(const std::vector<TMdbInput>& values) {
    FKeys.resize(FIndexes.size());
    FExempt.assign(FIndexes.size(), false);
    for (std::size_t n = 0; n < FIndexes.size(); ++n) {
        TIndex& index = FIndexes[n];
        std::string& key = FKeys[n];
        key.clear();
        std::size_t nulls = 0;
        for (const auto& column : index.Columns)
            if (!FCells[column.Column] && column.Type != TMdbColumnType::Bool)
                ++nulls;
        if (nulls > 0 && (index.Definition.Required || index.Definition.Primary))
            throw EDbError("The index \"" + index.Definition.Name + "\" of the table \"" +
                           FTable.Name + "\" requires a value in each of its columns.");
        bool encoded = true;
        // The && placed after the call keeps every piece appended even once one has failed.
        for (const auto& column : index.Columns)
            encoded = MdbAppendIndexKey(column, FAce, FCells[column.Column], key) && encoded;
        // A text key this writer cannot order is checked for repeats by its text, folded
        // to one letter case; every other column piece is its key, which delimits itself.
        std::string fallback;
        if (!encoded) {
            for (const auto& column : index.Columns)
                if (!MdbAppendIndexKey(column, FAce, FCells[column.Column], fallback))
                    fallback += '\x01' + CaseFolded(*values[column.Column]) + '\0';
        }
        const bool unique = index.Definition.Unique || index.Definition.Primary;
        // When the first row with an unorderable key arrives, the index stops being stored. For a
        // unique index, its collected non-exempt keys move into Keys, so later rows are still
        // checked against earlier ones.
        if (!encoded && index.Stored) {
            index.Stored = false;
            if (unique)
                index.Entries.ForEachSorted([&](std::string_view k, std::uint32_t, bool exempt) {
                    if (!exempt)
                        index.Keys.emplace(k);
                });
            index.Entries.Clear();
            TLog::GetLogger().Warn("The index \"" + index.Definition.Name + "\" of the table \"" +
                                   FTable.Name +
                                   "\" is left out of the file: its text holds characters "
                                   "whose place in Access's sort order is not known here.");
        }
        // Stored indexes find repeated keys once sorted (WriteIndexes); the others here.
        if (unique && nulls == 0 && !index.Stored &&
            !index.Keys.insert(encoded ? key : fallback).second)
            throw RepeatedKey(index);
        FExempt[n] = nulls > 0;
        // A cleared key adds no entry in Insert: this happens for indexes no longer stored and for
        // rows whose indexed columns are all null under IgnoreNulls.
        if (!encoded || (index.Definition.IgnoreNulls && nulls == index.Columns.size()))
            key.clear();
    }
}

void TMdbTableWriter::EncodeRow(const std::vector<TMdbInput>& values) {
    // The sentinels sit far above any row offset, since rows are at most kMaxRow bytes, so FCellAt
    // can hold either an offset or a marker.
    static constexpr std::uint32_t kNull = 0xFFFFFFFFu;
    static constexpr std::uint32_t kLong = 0xFFFFFFFEu; // the value waits in FLongCells
    static constexpr std::uint32_t kYes = 0xFFFFFFFDu;
    static constexpr std::uint32_t kNo = 0xFFFFFFFCu;
    const std::size_t count = FTable.Columns.size();
    FCellAt.assign(count, {kNull, 0});
    FLongCells.resize(count);
    FMask.assign((count + 7) / 8, '\0');
    FOffsets.clear();
    FRow.clear();
    // The row is laid out as a column count, the fixed area, variable data, then (with variable
    // columns) the data's end, the offsets in reverse and the variable count, and last the null
    // mask, one bit per column; e.g. 9 columns need 2 mask bytes.
    AppendU16(FRow, static_cast<std::uint32_t>(count));
    FRow.append(FFixedSize, '\0');
    std::string autoNumber;
    for (std::size_t i = 0; i < count; ++i) {
        const TMdbNewColumn& column = FTable.Columns[i];
        const bool variable = MdbIsVariable(column.Type);
        if (variable)
            FOffsets.push_back(static_cast<std::uint32_t>(FRow.size()));
        const std::string* value = i < values.size() && values[i] ? &*values[i] : nullptr;
        if (column.AutoNumber) {
            if (!value) {
                // A missing AutoNumber takes the next counter value, and a given one raises the
                // counter; e.g. a counter at 3 and a given 10 make the next generated value 11.
                autoNumber = std::to_string(++FAutoNumber);
                value = &autoNumber;
            } else {
                std::uint8_t bytes[4];
                MdbEncodeFixed(column, *value, bytes);
                FAutoNumber = std::max<std::int32_t>(
                    FAutoNumber, static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 |
                                                           bytes[2] << 16 | bytes[3] << 24));
            }
        }
        if (!value) {
            if (column.Required && column.Type != TMdbColumnType::Bool)
                throw EDbError("The column \"" + column.Name + "\" of the table \"" + FTable.Name +
                               "\" requires a value.");
            continue;
        }
        // Column i uses bit i % 8 of byte i / 8; e.g. column 10 is bit 0x04 of byte 1.
        const auto bit = static_cast<char>(1 << (i % 8));
        // A Bool stores no bytes in the row: its mask bit is its value, so a missing Bool reads as
        // no.
        if (column.Type == TMdbColumnType::Bool) {
            const bool yes = MdbBooleanValue(column, *value);
            if (yes)
                FMask[i / 8] = static_cast<char>(FMask[i / 8] | bit);
            FCellAt[i].first = yes ? kYes : kNo;
            continue;
        }
        FMask[i / 8] = static_cast<char>(FMask[i / 8] | bit);
        // The whole encoded value stays in FLongCells for index keys. The row holds only what
        // MdbLongValue returns, and its rows may already have been written to long-value pages
        // through PutLongRow.
        if (variable && MdbIsLongValue(column.Type)) {
            std::string& bytes = FLongCells[i];
            bytes.clear();
            MdbAppendVariable(column, *value, bytes);
            FRow += LongValue(bytes);
            FCellAt[i].first = kLong;
        } else if (variable) {
            const std::size_t start = FRow.size();
            MdbAppendVariable(column, *value, FRow);
            FCellAt[i] = {static_cast<std::uint32_t>(start),
                          static_cast<std::uint32_t>(FRow.size() - start)};
        } else {
            const std::size_t at = 2 + FLayout[i].FixedOffset;
            MdbEncodeFixed(column, *value, reinterpret_cast<std::uint8_t*>(FRow.data()) + at);
            FCellAt[i] = {static_cast<std::uint32_t>(at),
                          static_cast<std::uint32_t>(MdbFixedSize(column.Type))};
        }
    }
    if (FVarCount > 0) {
        AppendU16(FRow, static_cast<std::uint32_t>(FRow.size()));
        for (auto it = FOffsets.rbegin(); it != FOffsets.rend(); ++it)
            AppendU16(FRow, *it);
        AppendU16(FRow, FVarCount);
    }
    FRow += FMask;
    // The size includes the mask and the offset table, but long values only by their in-row part.
    if (FRow.size() > kMaxRow)
        throw EDbError("A row of the table \"" + FTable.Name + "\" takes " +
                       std::to_string(FRow.size()) + " bytes; Access allows " +
                       std::to_string(kMaxRow) + " bytes per row outside Memo and OLE values.");
    // Views into the finished row: it no longer grows.
    FCells.assign(count, std::nullopt);
    // Only indexed columns get a view, since only IndexKeys reads FCells.
    for (std::size_t i = 0; i < count; ++i) {
        if (!FIndexed[i])
            continue;
        const auto [at, length] = FCellAt[i];
        if (at == kYes || at == kNo)
            FCells[i] = std::string_view(at == kYes ? "\1" : "\0", 1);
        else if (at == kLong)
            FCells[i] = FLongCells[i];
        else if (at != kNull)
            FCells[i] = std::string_view(FRow).substr(at, length);
    }
}

std::string TMdbTableWriter::LongValue(const std::string& bytes) {
    return MdbLongValue(bytes, FTable.Name,
                        [this](const std::string& row) { return PutLongRow(row); });
}

// A long-value page that lacks room for the row is written and replaced by a newly allocated one
// tagged with kMdbLvalTag. Unlike data pages, these are not listed in FDataPages.
std::uint32_t TMdbTableWriter::PutLongRow(const std::string& row) {
    if (FLvalOpen && !FLval.Fits(row.size())) {
        FFile.Write(FLvalPage, FLval.Bytes());
        FLvalOpen = false;
    }
    if (!FLvalOpen) {
        FLval.Reset(kMdbLvalTag);
        FLvalPage = FFile.Allocate();
        FLvalOpen = true;
    }
    return MdbRowPointer(FLvalPage, FLval.Add(row));
}

// Data pages follow the same fill-then-replace pattern and carry this table's definition page as
// owner. The pointer returned combines the page with the row's slot on it.
std::uint32_t TMdbTableWriter::StoreRow(const std::string& row) {
    if (FDataOpen && !FData.Fits(row.size())) {
        FFile.Write(FDataPage, FData.Bytes());
        FDataOpen = false;
    }
    if (!FDataOpen) {
        FData.Reset(FTdefPage);
        FDataPage = FFile.Allocate();
        FDataPages.push_back(FDataPage);
        FDataOpen = true;
    }
    return MdbRowPointer(FDataPage, FData.Add(row));
}

// After Flush, the next row starts a fresh page instead of adding to a page already written.
void TMdbTableWriter::Flush() {
    if (FDataOpen)
        FFile.Write(FDataPage, FData.Bytes());
    if (FLvalOpen)
        FFile.Write(FLvalPage, FLval.Bytes());
    FDataOpen = false;
    FLvalOpen = false;
}

// The error is built and returned; the callers throw it.
EDbError TMdbTableWriter::RepeatedKey(const TIndex& index) const {
    return EDbError("The row would repeat the key of the unique index \"" + index.Definition.Name +
                    "\" of the table \"" + FTable.Name + "\".");
}

// Keys is released for every index. Each stored index writes its tree and gets its root, and a
// repeat found while sorting fails only unique and primary indexes. The distinct count feeds
// DefinitionBytes.
void TMdbTableWriter::WriteIndexes() {
    for (auto& index : FIndexes) {
        std::unordered_set<std::string>().swap(index.Keys);
        if (!index.Stored)
            continue;
        index.Pages.clear();
        bool repeated = false;
        index.Root = index.Entries.Write(FFile, FTdefPage, index.Pages, repeated);
        if (repeated && (index.Definition.Unique || index.Definition.Primary))
            throw RepeatedKey(index);
        index.Distinct = index.Entries.DistinctKeys();
    }
}

std::size_t TMdbTableWriter::StoredIndexCount() const {
    return static_cast<std::size_t>(
        std::count_if(FIndexes.begin(), FIndexes.end(), [](const TIndex& i) { return i.Stored; }));
}

// n counts stored indexes only, in the order used for indexMaps and the definition; e.g. with
// stored, unstored, stored, n = 1 gives the third.
const std::vector<std::uint32_t>& TMdbTableWriter::IndexPages(std::size_t n) const {
    for (const auto& index : FIndexes)
        if (index.Stored && n-- == 0)
            return index.Pages;
    throw EDbError("No such index.");
}

std::vector<std::string> TMdbTableWriter::UnstoredIndexes() const {
    std::vector<std::string> names;
    for (const auto& index : FIndexes)
        if (!index.Stored)
            names.push_back(index.Definition.Name);
    return names;
}

// indexMaps must hold one entry per stored index, since its size gives the index count. The
// free-space and next-page fields are placeholders that WriteDefinition fills per page, and the
// length is patched once all parts are appended.
std::string TMdbTableWriter::DefinitionBytes(std::uint32_t ownedMap, std::uint32_t freeMap,
                                             const std::vector<std::uint32_t>& indexMaps) const {
    const auto indexCount = static_cast<std::uint32_t>(indexMaps.size());
    std::string d;
    AppendU8(d, 0x02);
    AppendU8(d, 0x01);
    AppendU16(d, 0); // free space, set per page
    AppendU32(d, 0); // next definition page, set per page
    AppendU32(d, 0); // length, set below
    AppendU32(d, kMagic);
    AppendU32(d, FRowCount);
    AppendU32(d, static_cast<std::uint32_t>(FAutoNumber));
    AppendU8(d, 0x01);
    d.append(15, '\0');
    AppendU8(d, FSystem ? 0x53 : 0x4E);
    const auto count = static_cast<std::uint32_t>(FTable.Columns.size());
    AppendU16(d, count);
    AppendU16(d, FVarCount);
    AppendU16(d, count);
    AppendU32(d, indexCount); // logical indexes
    AppendU32(d, indexCount); // index data, one for each
    AppendU32(d, ownedMap);
    AppendU32(d, freeMap);
    // One 12-byte entry per stored index, carrying the distinct key count from WriteIndexes.
    for (const auto& index : FIndexes) {
        if (!index.Stored)
            continue;
        AppendU32(d, 0);
        AppendU32(d, index.Distinct);
        AppendU32(d, 0);
    }
    for (std::size_t i = 0; i < FTable.Columns.size(); ++i) {
        const TMdbNewColumn& column = FTable.Columns[i];
        const bool variable = MdbIsVariable(column.Type);
        AppendU8(d, static_cast<std::uint32_t>(column.Type));
        AppendU32(d, kMagic);
        AppendU16(d, static_cast<std::uint32_t>(i));
        AppendU16(d, variable ? FLayout[i].VarIndex : 0);
        AppendU16(d, static_cast<std::uint32_t>(i));
        if (column.Type == TMdbColumnType::Numeric) {
            AppendU8(d, column.Precision);
            AppendU8(d, column.Scale);
        } else if (column.Type == TMdbColumnType::Text || column.Type == TMdbColumnType::Memo) {
            AppendU16(d, FSortOrder >> 8);
        } else {
            AppendU16(d, 0);
        }
        AppendU8(d, 0);
        const bool text =
            column.Type == TMdbColumnType::Text || column.Type == TMdbColumnType::Memo;
        AppendU8(d, text ? FSortOrder & 0xFF : 0);
        std::uint32_t flags = variable ? 0x12 : 0x13;
        if (column.AutoNumber)
            flags |= 0x04;
        AppendU8(d, flags);
        AppendU8(d, 0);
        AppendU32(d, 0);
        AppendU16(d, variable ? 0 : FLayout[i].FixedOffset);
        // Text keeps 2 bytes per character, Binary its character count, Bool 1; every other type
        // uses its fixed size.
        std::uint32_t length = static_cast<std::uint32_t>(MdbFixedSize(column.Type));
        if (column.Type == TMdbColumnType::Text)
            length = 2u * column.Characters;
        else if (column.Type == TMdbColumnType::Binary)
            length = column.Characters;
        else if (column.Type == TMdbColumnType::Bool)
            length = 1;
        AppendU16(d, length);
    }
    for (const auto& column : FTable.Columns)
        AppendName(d, column.Name);
    AppendIndexDefinitions(d, indexMaps);
    AppendU16(d, 0xFFFF);
    PutU32(reinterpret_cast<std::uint8_t*>(d.data()) + 8, static_cast<std::uint32_t>(d.size()));
    return d;
}

namespace {

std::string Utf16(const std::string& text) {
    TMdbNewColumn memo;
    memo.Type = TMdbColumnType::Memo;
    return MdbEncodeVariable(memo, text);
}

// One chunk of an MR2 blob: its length (header included), its type, its body.
std::string PropertyChunk(std::uint32_t type, const std::string& body) {
    std::string chunk;
    AppendU32(chunk, static_cast<std::uint32_t>(body.size() + 6));
    AppendU16(chunk, type);
    return chunk + body;
}

} // namespace

// Gives an empty string when no column is required or has a default. Otherwise it returns the MR2
// signature, a chunk listing the property names whose positions the records use (0 Required, 1
// DefaultValue), a chunk for the table itself and one chunk per column with properties.
std::string TMdbTableWriter::PropertiesBlob() const {
    const std::vector<std::string> names = {"Required", "DefaultValue"};
    std::string blocks;
    for (const auto& column : FTable.Columns) {
        std::string records;
        // Each record holds its own length (8 plus the value's), a zero byte, its type, the name's
        // position in the list, the value's length and the value.
        auto record = [&](std::uint32_t type, std::uint32_t name, const std::string& value) {
            AppendU16(records, static_cast<std::uint32_t>(8 + value.size()));
            AppendU8(records, 0);
            AppendU8(records, type);
            AppendU16(records, name);
            AppendU16(records, static_cast<std::uint32_t>(value.size()));
            records += value;
        };
        if (column.Required)
            record(0x01, 0, std::string(1, '\1'));
        if (!column.DefaultValue.empty()) {
            // Access keeps the default as an expression: text values in double quotes.
            const bool text =
                column.Type == TMdbColumnType::Text || column.Type == TMdbColumnType::Memo;
            std::string expression = column.DefaultValue;
            if (text) {
                std::string quoted = "\"";
                // Inner quotes are doubled; e.g. a default of He said "hi" becomes "He said
                // ""hi""".
                for (const char c : expression)
                    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
                expression = quoted + "\"";
            }
            record(0x0A, 1, Utf16(expression));
        }
        if (records.empty())
            continue;
        const std::string name = Utf16(column.Name);
        std::string body;
        AppendU32(body, static_cast<std::uint32_t>(6 + name.size()));
        AppendU16(body, static_cast<std::uint32_t>(name.size()));
        body += name + records;
        blocks += PropertyChunk(0x01, body);
    }
    if (blocks.empty())
        return {};
    std::string list;
    for (const auto& name : names) {
        const std::string utf16 = Utf16(name);
        AppendU16(list, static_cast<std::uint32_t>(utf16.size()));
        list += utf16;
    }
    std::string own;
    AppendU32(own, 6);
    AppendU16(own, 0);
    return std::string("MR2\0", 4) + PropertyChunk(0x80, list) + PropertyChunk(0x00, own) + blocks;
}

void TMdbTableWriter::AppendIndexDefinitions(std::string& d,
                                             const std::vector<std::uint32_t>& indexMaps) const {
    // First the index data (columns, pages, flags), then the indexes as Access lists them,
    // one for each, then their names.
    std::vector<const TIndex*> stored;
    for (const auto& index : FIndexes)
        if (index.Stored)
            stored.push_back(&index);
    // Index data n takes usage map indexMaps[n], in stored order. Its column fields hold table
    // column positions, matching the numbers written in the column entries, and unused slots are
    // 0xFFFF.
    for (std::size_t n = 0; n < stored.size(); ++n) {
        const TIndex& index = *stored[n];
        AppendU32(d, kIndexMagic);
        for (std::size_t c = 0; c < kMaxIndexColumns; ++c) {
            if (c < index.Columns.size()) {
                AppendU16(d, static_cast<std::uint32_t>(index.Columns[c].Column));
                AppendU8(d, index.Columns[c].Ascending ? 0x01 : 0x00);
            } else {
                AppendU16(d, 0xFFFF);
                AppendU8(d, 0);
            }
        }
        AppendU32(d, indexMaps[n]);
        AppendU32(d, index.Root);
        AppendU32(d, 0);
        std::uint8_t flags = kIndexAlways;
        if (index.Definition.Unique || index.Definition.Primary)
            flags |= kIndexUnique;
        if (index.Definition.Required || index.Definition.Primary)
            flags |= kIndexRequired;
        if (index.Definition.IgnoreNulls)
            flags |= kIndexIgnoreNulls;
        AppendU8(d, flags);
        d.append(5, '\0');
    }
    // Each logical index points at the index data of the same position, so the two lists match one
    // to one.
    for (std::size_t n = 0; n < stored.size(); ++n) {
        AppendU32(d, kMagic);
        AppendU32(d, static_cast<std::uint32_t>(n)); // index number
        AppendU32(d, static_cast<std::uint32_t>(n)); // its index data
        AppendU8(d, 0);                              // no related table
        AppendU32(d, 0xFFFFFFFFu);
        AppendU32(d, 0);
        AppendU8(d, 0); // no cascading updates
        AppendU8(d, 0); // nor deletes
        AppendU8(d, stored[n]->Definition.Primary ? kPrimaryKeyIndex : 0);
        AppendU32(d, 0);
    }
    for (const TIndex* index : stored)
        AppendName(d, index->Definition.Name);
}

void TMdbTableWriter::WriteDefinition(std::uint32_t ownedMap, std::uint32_t freeMap,
                                      const std::vector<std::uint32_t>& indexMaps) {
    // The first page copies the definition's own header fields as they are. The next page is
    // allocated only while bytes remain, before the current page is written, so its pointer is
    // already known. E.g. a definition 100 bytes longer than a page takes two pages, with the last
    // 100 bytes after the second page's 8-byte header.
    const std::string d = DefinitionBytes(ownedMap, freeMap, indexMaps);
    // The first page holds the start of the definition; each further page repeats the
    // 8-byte page header and carries on.
    std::uint32_t page = FTdefPage;
    std::size_t at = 0;
    bool first = true;
    while (true) {
        TMdbPageBytes bytes{};
        std::size_t used = 0;
        if (first) {
            used = std::min(d.size(), kMdbPageSize);
            std::memcpy(bytes.data(), d.data(), used);
            at = used;
        } else {
            bytes[0] = 0x02;
            bytes[1] = 0x01;
            const std::size_t n = std::min(d.size() - at, kMdbPageSize - 8);
            std::memcpy(bytes.data() + 8, d.data() + at, n);
            at += n;
            used = n + 8;
        }
        // Free space is what remains after the used bytes and 8 more, or zero when that does not
        // fit.
        PutU16(bytes.data() + 2,
               static_cast<std::uint32_t>(used + 8 <= kMdbPageSize ? kMdbPageSize - used - 8 : 0));
        const std::uint32_t next = at < d.size() ? FFile.Allocate() : 0;
        PutU32(bytes.data() + 4, next);
        FFile.Write(page, bytes.data());
        if (next == 0)
            break;
        page = next;
        first = false;
    }
}

} // namespace tabulex
