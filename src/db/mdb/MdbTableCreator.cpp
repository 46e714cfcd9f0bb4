/*
 * Creates a new table in an existing file, in place. It first refuses a taken name, or a text
 * index key it cannot write in the database's sort order. A table writer then puts the definition,
 * data and index pages onto new pages through TMdbChangedPages, which records each page it takes
 * in the file's global map. The usage-map rows of those pages are packed onto shared map pages,
 * the definition is written pointing at them, and last the catalog gets the table's row. This
 * order is needed because the map rows need the pages the writer placed, and the definition needs
 * the map rows' pointers.
 */
#include "db/mdb/MdbTableCreator.h"

#include "db/DbError.h"
#include "db/mdb/MdbCatalog.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDatabaseWriter.h"
#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbRowInserter.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbTableWriter.h"
#include "db/mdb/MdbUsageMap.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cstring>
#include <ctime>

namespace tabulex {

namespace {

// The parent id used when the catalog has no container object named "Tables".
constexpr std::uint32_t kTablesContainer = 0x0F000001;
// The page of the catalog's own definition, which is read for the database's sort order.
constexpr std::uint32_t kCatalogPage = 2;
// The catalog's Type value for a container.
constexpr int kContainerType = 3;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Access keeps the catalog's dates in local time, to the second.
std::string LocalNowText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// A usage map row whose inline run starts at first (rounded down to a byte) and reaches
// the last of the pages, with room to grow.
std::string MapRowOf(const std::vector<std::uint32_t>& pages, std::uint32_t first) {
    // A map row is a type byte 0, a 4-byte first page, then a bitmap of at least 64 bytes with one
    // bit per page. For example, first 13 gives start 8; pages {13, 40} need (40-8)/8+1 = 5 bytes,
    // so 64 are kept, and page 13 sets bit 5 of row[5].
    constexpr std::size_t kMaxBitmap = 3900;
    const std::uint32_t start = first & ~7u;
    std::uint32_t last = start;
    for (const std::uint32_t page : pages)
        last = std::max(last, page);
    const std::size_t size = std::max<std::size_t>(64, (last - start) / 8 + 1);
    if (size > kMaxBitmap)
        throw EDbError("The pages of the new table lie too far apart for its map.");
    std::string row;
    // Offset 5 below skips this byte and the start page.
    AppendU8(row, 0x00);
    AppendU32(row, start);
    row.append(size, '\0');
    for (const std::uint32_t page : pages) {
        const std::uint32_t bit = page - start;
        row[5 + bit / 8] = static_cast<char>(row[5 + bit / 8] | (1 << (bit % 8)));
    }
    return row;
}

} // namespace

TMdbChangedPages::TMdbChangedPages(TMdbPageWriter& pages) : FPages(pages) {}

std::uint32_t TMdbChangedPages::Allocate() {
    const std::uint32_t page = FPages.Allocate();
    TMdbUsageMap(FPages, kMdbGlobalMap).Mark(page, false);
    return page;
}

// Copies a whole page of kMdbPageSize bytes over the page writer's changed copy, so bytes must
// hold that many.
void TMdbChangedPages::Write(std::uint32_t page, const std::uint8_t* bytes) {
    std::memcpy(FPages.Change(page).data(), bytes, kMdbPageSize);
}

TMdbTableCreator::TMdbTableCreator(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file)
    : FPages(pages), FFile(std::move(file)) {}

// Queries and linked tables share the tables' names; case is ignored as SameText compares.
void TMdbTableCreator::RefuseTakenName(const std::string& name) const {
    for (const TMdbObject& object : FFile->Catalog().Objects()) {
        const bool named = object.IsTable() || object.IsQuery() || object.Type == motLinkedTable ||
                           object.Type == motLinkedOdbc;
        if (named && SameText(object.Name, name))
            throw EDbError("The database already has " +
                           std::string(object.IsQuery() ? "a query" : "a table") + " named " +
                           Quoted(object.Name) + ".");
    }
}

// New text columns order their text as the catalog's own names are ordered: that is the
// database's sort order.
std::uint32_t TMdbTableCreator::TextSortOrder() {
    // The sort order of the catalog's first text column, or 0 when it has none.
    const TMdbDefinition catalog = TMdbDefinition::Read(FPages, kCatalogPage, "MSysObjects");
    for (const auto& column : catalog.Columns)
        if (column.Type == static_cast<int>(TMdbColumnType::Text))
            return column.SortOrder;
    return 0;
}

std::uint32_t TMdbTableCreator::Create(const TMdbNewTable& table, const TRows& rows) {
    MdbCheckNewTable(table);
    RefuseTakenName(table.Name);
    const std::uint32_t sortOrder = TextSortOrder();
    // This check runs before any page is allocated, so a refused index leaves no pages taken.
    for (const TMdbNewIndex& index : table.Indexes)
        for (const std::string& name : index.Columns)
            for (const TMdbNewColumn& column : table.Columns)
                if (SameText(column.Name, name) && !MdbWritableTextOrder(sortOrder) &&
                    (column.Type == TMdbColumnType::Text || column.Type == TMdbColumnType::Memo))
                    throw EDbError("The index " + Quoted(index.Name) + " orders the text column " +
                                   Quoted(column.Name) +
                                   " in the sort order of this database, whose index keys this "
                                   "program cannot write yet; the table is not created.");
    TMdbChangedPages sink(FPages);
    const std::uint32_t tdefPage = sink.Allocate();
    TMdbTableWriter writer(table, tdefPage, false, FFile->Header().JetVersion() >= 2, sink);
    writer.SetTextSortOrder(sortOrder);
    std::vector<TMdbInput> values;
    // A null rows callback gives an empty table; otherwise rows are read until it returns false.
    while (rows && rows(values))
        writer.Insert(values);
    // The data pages are flushed before the indexes are written.
    writer.Flush();
    writer.WriteIndexes();
    if (!writer.UnstoredIndexes().empty())
        throw EDbError("The index " + Quoted(writer.UnstoredIndexes().front()) +
                       " would order text whose characters this program cannot order as "
                       "Access does; the table is not created.");
    // The maps of the table's pages share pages of their own, as the new-database writer
    // keeps them.
    TMdbDataPage maps(0);
    std::uint32_t mapPage = 0;
    // Map rows fill one page until the next row no longer fits. Then that page is written and a
    // new one is allocated, and the row's pointer is returned.
    auto putMap = [&](const std::string& row) {
        if (mapPage != 0 && !maps.Fits(row.size())) {
            sink.Write(mapPage, maps.Bytes());
            mapPage = 0;
        }
        if (mapPage == 0) {
            maps.Reset(0);
            mapPage = sink.Allocate();
        }
        return MdbRowPointer(mapPage, maps.Add(row));
    };
    // One row maps the table's data pages. The free-space row maps none, and each stored index
    // gets a row for its pages.
    const std::uint32_t owned = putMap(MapRowOf(writer.DataPages(), tdefPage));
    const std::uint32_t free = putMap(MapRowOf({}, tdefPage));
    std::vector<std::uint32_t> indexMaps;
    for (std::size_t n = 0; n < writer.StoredIndexCount(); ++n)
        indexMaps.push_back(putMap(MapRowOf(writer.IndexPages(n), tdefPage)));
    // putMap writes a page only when it moves on, so the last map page is written here. At least
    // two rows were put, so mapPage is set.
    sink.Write(mapPage, maps.Bytes());
    // The definition is written after the maps because it holds their row pointers.
    writer.WriteDefinition(owned, free, indexMaps);
    AddCatalogRow(tdefPage, table.Name, writer.PropertiesBlob());
    return tdefPage;
}

void TMdbTableCreator::AddCatalogRow(std::uint32_t tdefPage, const std::string& name,
                                     const std::string& properties) {
    const auto catalog = FFile->Table("MSysObjects");
    if (!catalog)
        throw EDbDamaged("The catalog of " + Quoted(FFile->Path()) + " cannot be found.");
    // The owner of a new table is the owner of the tables' container, as Access sets it.
    TMdbInput owner;
    const int ownerColumn = catalog->ColumnIndex("Owner");
    const int nameColumn = catalog->ColumnIndex("Name");
    const int typeColumn = catalog->ColumnIndex("Type");
    TMdbCursor cursor(FFile, catalog);
    // The owner is copied from the "Tables" container row. It stays unset when that row or one of
    // the three columns is missing.
    while (ownerColumn >= 0 && nameColumn >= 0 && typeColumn >= 0 && cursor.Next()) {
        if (cursor.Text(nameColumn) == "Tables" &&
            cursor.Text(typeColumn) == std::to_string(kContainerType)) {
            if (!cursor.IsNull(ownerColumn))
                owner = std::string(cursor.Bytes(ownerColumn));
            break;
        }
    }
    // Tables belong to the container named so; files Access made may number it their way.
    std::int32_t parent = static_cast<std::int32_t>(kTablesContainer);
    // When several objects match, the last one wins.
    for (const TMdbObject& object : FFile->Catalog().Objects())
        if (object.Type == kContainerType && object.Name == "Tables")
            parent = object.Id;
    const std::string now = LocalNowText();
    // Columns that are not set below stay std::nullopt, which Insert takes as NULL or the next
    // autonumber.
    std::vector<TMdbInput> values(catalog->Columns().size());
    auto set = [&](const char* column, TMdbInput value) {
        const int i = catalog->ColumnIndex(column);
        if (i >= 0)
            values[static_cast<std::size_t>(i)] = std::move(value);
    };
    set("Id", std::to_string(static_cast<std::int32_t>(tdefPage)));
    set("ParentId", std::to_string(parent));
    set("Name", name);
    set("Type", std::to_string(motTable));
    set("DateCreate", now);
    set("DateUpdate", now);
    set("Owner", owner);
    set("Flags", std::string("0"));
    if (!properties.empty())
        set("LvProp", properties);
    // Inserting through the row inserter also updates the catalog's row count, autonumber and
    // indexes.
    TMdbRowInserter(FPages, *FFile, catalog).Insert(values);
}

} // namespace tabulex
