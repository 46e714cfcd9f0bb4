#include "db/mdb/MdbIndexCreator.h"

#include "db/DbError.h"
#include "db/mdb/MdbCatalog.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbIndexWriter.h"
#include "db/mdb/MdbRowInserter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbTableCreator.h"
#include "db/mdb/MdbTableEditor.h"
#include "db/mdb/MdbUsageMap.h"
#include "db/mdb/MdbValue.h"
#include "platform/Strings.h"

#include <algorithm>
#include <glib.h>

namespace tabulex {

namespace {

// The parts of a Jet4 / ACE table definition that hold its indexes.
constexpr std::size_t kLengthOffset = 8;
constexpr std::size_t kColumnCountOffset = 45;
constexpr std::size_t kLogicalCountOffset = 47;
constexpr std::size_t kRealCountOffset = 51;
constexpr std::size_t kLogicalIndexEntry = 28;
constexpr std::uint32_t kMagic = 0x0659;
constexpr std::uint32_t kIndexMagic = 0x0783;
constexpr std::size_t kMaxKeyColumns = 10;
// In a real index definition: its usage map, root page and flags; in a logical one: its
// real index, the related table (foreign keys) and its kind.
constexpr std::size_t kRealMapAt = 34;
constexpr std::size_t kRealRootAt = 38;
constexpr std::size_t kLogicalNumberAt = 4;
constexpr std::size_t kLogicalRealAt = 8;
constexpr std::size_t kLogicalRelatedAt = 12;
constexpr std::size_t kLogicalKindAt = 23;
constexpr std::uint8_t kPrimaryKind = 0x01;
constexpr std::uint8_t kIndexUnique = 0x01;
constexpr std::uint8_t kIndexIgnoreNulls = 0x02;
constexpr std::uint8_t kIndexRequired = 0x08;
constexpr std::uint8_t kIndexAlways = 0x80;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// A table definition read whole from its chain of pages, and where its index parts lie.
struct TDefinition {
    std::string Bytes;
    std::vector<std::uint32_t> Pages;
    std::uint32_t RealCount = 0;
    std::uint32_t LogicalCount = 0;
    std::size_t RealDefinitions = 0;
    std::size_t LogicalEntries = 0;
    std::vector<std::size_t> NameAt; // per logical index
    std::vector<std::string> Names;
    std::size_t End = 0;

    std::size_t RealEntriesEnd() const {
        return TMdbDefinition::ColumnsStart + TMdbDefinition::RealIndexEntry * RealCount;
    }
    std::size_t Logical(std::size_t n) const { return LogicalEntries + kLogicalIndexEntry * n; }
    std::size_t Real(std::size_t n) const {
        return RealDefinitions + TMdbDefinition::RealIndexDefinition * n;
    }
    std::uint8_t* At(std::size_t offset) { return reinterpret_cast<std::uint8_t*>(&Bytes[offset]); }
};

TDefinition ReadDefinition(TMdbPageWriter& pages, std::uint32_t first, const std::string& table) {
    TDefinition d;
    d.Bytes = MdbDefinitionBytes(pages, first, table, &d.Pages);
    auto need = [&](std::size_t end) {
        if (end > d.Bytes.size())
            throw EDbDamaged("The definition of the table " + Quoted(table) + " is damaged.");
    };
    need(TMdbDefinition::ColumnsStart);
    const auto* b = reinterpret_cast<const std::uint8_t*>(d.Bytes.data());
    d.Bytes.resize(std::min<std::size_t>(d.Bytes.size(), MdbU32(b + kLengthOffset)));
    b = reinterpret_cast<const std::uint8_t*>(d.Bytes.data());
    d.RealCount = MdbU32(b + kRealCountOffset);
    d.LogicalCount = MdbU32(b + kLogicalCountOffset);
    std::size_t at =
        d.RealEntriesEnd() + TMdbDefinition::ColumnEntry * MdbU16(b + kColumnCountOffset);
    for (std::uint32_t i = 0, n = MdbU16(b + kColumnCountOffset); i < n; ++i) {
        need(at + 2);
        at += 2 + MdbU16(b + at);
    }
    d.RealDefinitions = at;
    d.LogicalEntries = d.Real(d.RealCount);
    at = d.Logical(d.LogicalCount);
    for (std::uint32_t i = 0; i < d.LogicalCount; ++i) {
        need(at + 2);
        const std::size_t size = MdbU16(b + at);
        need(at + 2 + size);
        d.NameAt.push_back(at);
        std::string name;
        for (std::size_t k = 0; k + 1 < size; k += 2) {
            const std::uint32_t unit = MdbU16(b + at + 2 + k);
            if (unit < 0x80) {
                name.push_back(static_cast<char>(unit));
            } else {
                gchar utf8[8];
                const gint n = g_unichar_to_utf8(unit, utf8);
                name.append(utf8, static_cast<std::size_t>(n));
            }
        }
        d.Names.push_back(std::move(name));
        at += 2 + size;
    }
    d.End = at;
    return d;
}

// Writes the definition back over its chain of pages, adding pages when it grew and giving
// back to the free-page map those it no longer needs.
void WriteDefinition(TMdbPageWriter& pages, TDefinition& d) {
    PutU32(d.At(kLengthOffset), static_cast<std::uint32_t>(d.Bytes.size()));
    TMdbChangedPages sink(pages);
    std::size_t at = 0;
    std::size_t n = 0;
    while (at < d.Bytes.size() || n == 0) {
        if (n == d.Pages.size())
            d.Pages.push_back(sink.Allocate());
        TMdbPageBytes bytes{};
        std::size_t used = 0;
        if (n == 0) {
            used = std::min(d.Bytes.size(), kMdbPageSize);
            std::copy_n(d.Bytes.data(), used, reinterpret_cast<char*>(bytes.data()));
        } else {
            bytes[0] = 0x02;
            bytes[1] = 0x01;
            const std::size_t part =
                std::min(d.Bytes.size() - at, kMdbPageSize - TMdbDefinition::ContinuationHeader);
            std::copy_n(d.Bytes.data() + at, part,
                        reinterpret_cast<char*>(bytes.data()) + TMdbDefinition::ContinuationHeader);
            used = part + TMdbDefinition::ContinuationHeader;
        }
        at += n == 0 ? used : used - TMdbDefinition::ContinuationHeader;
        PutU16(bytes.data() + 2,
               static_cast<std::uint32_t>(used + 8 <= kMdbPageSize ? kMdbPageSize - used - 8 : 0));
        const bool more = at < d.Bytes.size();
        if (more && n + 1 == d.Pages.size())
            d.Pages.push_back(sink.Allocate());
        PutU32(bytes.data() + 4, more ? d.Pages[n + 1] : 0);
        sink.Write(d.Pages[n], bytes.data());
        ++n;
    }
    TMdbUsageMap freePages(pages, kMdbGlobalMap);
    for (std::size_t rest = n; rest < d.Pages.size(); ++rest)
        freePages.Mark(d.Pages[rest], true);
}

std::string IndexName(const std::string& name) {
    TMdbNewColumn memo;
    memo.Type = TMdbColumnType::Memo;
    const std::string utf16 = MdbEncodeVariable(memo, name);
    std::string bytes;
    AppendU16(bytes, static_cast<std::uint32_t>(utf16.size()));
    return bytes + utf16;
}

// One map row listing the index's pages, on a page of its own.
std::uint32_t PutIndexMap(TMdbChangedPages& sink, const std::vector<std::uint32_t>& pages) {
    constexpr std::size_t kMaxBitmap = 3900;
    const std::uint32_t start = *std::min_element(pages.begin(), pages.end()) & ~7u;
    const std::uint32_t last = *std::max_element(pages.begin(), pages.end());
    const std::size_t bytes = std::max<std::size_t>(64, (last - start) / 8 + 1);
    if (bytes > kMaxBitmap)
        throw EDbError("The new index is too large for this program to map its pages.");
    std::string row;
    AppendU8(row, 0x00);
    AppendU32(row, start);
    std::string bitmap(bytes, '\0');
    for (const std::uint32_t page : pages)
        bitmap[(page - start) / 8] =
            static_cast<char>(bitmap[(page - start) / 8] | (1 << ((page - start) % 8)));
    TMdbDataPage mapPage(0);
    const std::uint32_t number = sink.Allocate();
    const std::uint32_t pointer = MdbRowPointer(number, mapPage.Add(row + bitmap));
    sink.Write(number, mapPage.Bytes());
    return pointer;
}

} // namespace

TMdbIndexCreator::TMdbIndexCreator(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file)
    : FPages(pages), FFile(std::move(file)) {}

std::shared_ptr<const TMdbTable> TMdbIndexCreator::UserTable(const std::string& name) const {
    const TMdbObject* object = FFile->Catalog().FindTable(name);
    if (!object)
        throw EDbError("The table " + Quoted(name) + " does not exist.");
    if (!object->IsUserTable())
        throw EDbError("The table " + Quoted(object->Name) +
                       " belongs to Access itself; this program does not change it.");
    return FFile->Table(object->Name);
}

void TMdbIndexCreator::Create(const std::string& tableName, const TMdbNewIndex& index) {
    const auto table = UserTable(tableName);
    const std::uint32_t tdef = table->DefPage();
    TDefinition d = ReadDefinition(FPages, tdef, table->Name());
    for (std::size_t n = 0; n < d.LogicalCount; ++n) {
        if (SameText(d.Names[n], index.Name))
            throw EDbError("The table " + Quoted(table->Name()) + " already has the index " +
                           Quoted(d.Names[n]) + ".");
        if (index.Primary && d.Bytes[d.Logical(n) + kLogicalKindAt] == kPrimaryKind)
            throw EDbError("The table " + Quoted(table->Name()) + " already has the primary key " +
                           Quoted(d.Names[n]) + ".");
    }
    if (index.Columns.empty() || index.Columns.size() > kMaxKeyColumns)
        throw EDbError("The index " + Quoted(index.Name) + " must have 1 to 10 columns.");
    TMdbStoredIndex stored;
    std::vector<int> keyColumns;
    for (std::size_t k = 0; k < index.Columns.size(); ++k) {
        const int c = table->ColumnIndex(index.Columns[k]);
        if (c < 0)
            throw EDbError("The index " + Quoted(index.Name) + " names the column " +
                           Quoted(index.Columns[k]) + ", which the table " + Quoted(table->Name()) +
                           " does not have.");
        const TMdbColumn& column = table->Columns()[static_cast<std::size_t>(c)];
        if (column.Type == mtOle || column.Type == mtComplex)
            throw EDbError("The index " + Quoted(index.Name) + " names the column " +
                           Quoted(column.Name) + ", whose type Access does not index.");
        keyColumns.push_back(c);
        stored.Columns.push_back(
            {column.Number, k >= index.Descending.size() || !index.Descending[k]});
    }
    const bool unique = index.Unique || index.Primary;
    const bool required = index.Required || index.Primary;
    const TMdbDefinition definition = TMdbDefinition::Read(FPages, tdef, table->Name());
    for (const TMdbStoredKeyColumn& part : stored.Columns)
        for (const auto& column : definition.Columns)
            if (column.Number == part.Number && !MdbWritableTextOrder(column.SortOrder) &&
                (column.Type == mtText || column.Type == mtMemo))
                throw EDbError("The index " + Quoted(index.Name) +
                               " would order text in a sort order whose index keys this program "
                               "cannot write yet; the index is not created.");
    const bool ace = FFile->Header().JetVersion() >= 2;
    TMdbIndexWriter entries;
    TMdbCursor cursor(FFile, table);
    while (cursor.Next()) {
        std::size_t nulls = 0;
        for (const int c : keyColumns)
            if (table->Columns()[static_cast<std::size_t>(c)].Type != mtBool && cursor.IsNull(c)) {
                ++nulls;
                if (required)
                    throw EDbError("The column " +
                                   Quoted(table->Columns()[static_cast<std::size_t>(c)].Name) +
                                   " of the table " + Quoted(table->Name()) +
                                   " has rows without a value, which the index " +
                                   Quoted(index.Name) + " does not allow.");
            }
        if (index.IgnoreNulls && nulls == keyColumns.size())
            continue;
        std::string key;
        if (!MdbRowKey(cursor, *table, definition, stored, ace, key))
            throw EDbError("The index " + Quoted(index.Name) +
                           " would order text or values whose keys this program cannot make as "
                           "Access does; the index is not created.");
        entries.Add(key, cursor.RowId(), nulls > 0);
    }
    TMdbChangedPages sink(FPages);
    std::vector<std::uint32_t> pages;
    bool repeated = false;
    const std::uint32_t root = entries.Write(sink, tdef, pages, repeated);
    if (repeated && unique)
        throw EDbError("The table " + Quoted(table->Name()) +
                       " has rows that repeat a key of the unique index " + Quoted(index.Name) +
                       "; the index is not created.");
    const std::uint32_t map = PutIndexMap(sink, pages);

    std::string real;
    AppendU32(real, kIndexMagic);
    for (std::size_t k = 0; k < kMaxKeyColumns; ++k) {
        AppendU16(real, k < stored.Columns.size()
                            ? static_cast<std::uint32_t>(stored.Columns[k].Number)
                            : 0xFFFF);
        AppendU8(real, k < stored.Columns.size() && stored.Columns[k].Ascending ? 0x01 : 0x00);
    }
    AppendU32(real, map);
    AppendU32(real, root);
    AppendU32(real, 0);
    AppendU8(real, kIndexAlways | (unique ? kIndexUnique : 0) | (required ? kIndexRequired : 0) |
                       (index.IgnoreNulls ? kIndexIgnoreNulls : 0));
    real.append(5, '\0');
    std::string logical;
    AppendU32(logical, kMagic);
    AppendU32(logical, d.LogicalCount);
    AppendU32(logical, d.RealCount);
    AppendU8(logical, 0);
    AppendU32(logical, 0xFFFFFFFFu);
    AppendU32(logical, 0);
    AppendU16(logical, 0);
    AppendU8(logical, index.Primary ? kPrimaryKind : 0);
    AppendU32(logical, 0);
    std::string entry;
    AppendU32(entry, 0);
    AppendU32(entry, entries.DistinctKeys());
    AppendU32(entry, 0);
    // From the end backwards, so that the offsets still to be used stay valid.
    d.Bytes.insert(d.End, IndexName(index.Name));
    d.Bytes.insert(d.Logical(d.LogicalCount), logical);
    d.Bytes.insert(d.Real(d.RealCount), real);
    d.Bytes.insert(d.RealEntriesEnd(), entry);
    PutU32(d.At(kLogicalCountOffset), d.LogicalCount + 1);
    PutU32(d.At(kRealCountOffset), d.RealCount + 1);
    WriteDefinition(FPages, d);
}

void TMdbIndexCreator::Drop(const std::string& tableName, const std::string& indexName) {
    const auto table = UserTable(tableName);
    TDefinition d = ReadDefinition(FPages, table->DefPage(), table->Name());
    std::size_t n = 0;
    while (n < d.LogicalCount && !SameText(d.Names[n], indexName))
        ++n;
    if (n == d.LogicalCount)
        throw EDbError("The table " + Quoted(table->Name()) + " has no index " + Quoted(indexName) +
                       ".");
    if (d.Bytes[d.Logical(n) + kLogicalRelatedAt] != 0)
        throw EDbError("The index " + Quoted(d.Names[n]) + " of the table " +
                       Quoted(table->Name()) +
                       " belongs to a relationship; delete the relationship first, as Access "
                       "asks.");
    const std::uint32_t realNumber = MdbU32(d.At(d.Logical(n) + kLogicalRealAt));
    const std::uint32_t number = MdbU32(d.At(d.Logical(n) + kLogicalNumberAt));
    bool shared = false;
    for (std::size_t other = 0; other < d.LogicalCount; ++other)
        shared =
            shared || (other != n && MdbU32(d.At(d.Logical(other) + kLogicalRealAt)) == realNumber);
    std::vector<std::uint32_t> freed;
    if (!shared && realNumber < d.RealCount) {
        const std::uint32_t map = MdbU32(d.At(d.Real(realNumber) + kRealMapAt));
        freed = TMdbUsageMap(FPages, map).Pages();
        freed.push_back(MdbU32(d.At(d.Real(realNumber) + kRealRootAt)));
    }
    for (std::size_t other = 0; other < d.LogicalCount; ++other) {
        std::uint8_t* entry = d.At(d.Logical(other));
        if (MdbU32(entry + kLogicalNumberAt) > number)
            PutU32(entry + kLogicalNumberAt, MdbU32(entry + kLogicalNumberAt) - 1);
        if (!shared && MdbU32(entry + kLogicalRealAt) > realNumber)
            PutU32(entry + kLogicalRealAt, MdbU32(entry + kLogicalRealAt) - 1);
    }
    const std::size_t nameAt = d.NameAt[n];
    d.Bytes.erase(nameAt, 2 + MdbU16(d.At(nameAt)));
    d.Bytes.erase(d.Logical(n), kLogicalIndexEntry);
    if (!shared) {
        d.Bytes.erase(d.Real(realNumber), TMdbDefinition::RealIndexDefinition);
        d.Bytes.erase(TMdbDefinition::ColumnsStart + TMdbDefinition::RealIndexEntry * realNumber,
                      TMdbDefinition::RealIndexEntry);
        PutU32(d.At(kRealCountOffset), d.RealCount - 1);
    }
    PutU32(d.At(kLogicalCountOffset), d.LogicalCount - 1);
    WriteDefinition(FPages, d);
    TMdbUsageMap freePages(FPages, kMdbGlobalMap);
    for (const std::uint32_t page : freed)
        freePages.Mark(page, true);
}

} // namespace tabulex
