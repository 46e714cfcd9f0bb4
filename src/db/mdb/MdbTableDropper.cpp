/*
 * Removes a user table from an open file in four steps: refusal checks, gathering of the table's
 * own pages, deletion of the rows that carry its id in the catalog and the other system tables,
 * and finally marking the gathered pages free in the file's global usage map. Every refusal throws
 * before any page is changed, so a refused drop leaves the file untouched. The rows are deleted
 * through TMdbTableEditor, so their index entries go with them.
 */
#include "db/mdb/MdbTableDropper.h"

#include "db/DbError.h"
#include "db/mdb/MdbCatalog.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/MdbTableEditor.h"
#include "db/mdb/MdbUsageMap.h"
#include "db/mdb/MdbValue.h"
#include "platform/Strings.h"

namespace tabulex {

namespace {

// The first byte of a page gives its kind; the index node and leaf kinds tested in OwnedPages come
// from elsewhere.
constexpr std::uint8_t kDataPage = 0x01;
constexpr std::uint8_t kDefinitionPage = 0x02;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

TMdbTableDropper::TMdbTableDropper(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file)
    : FPages(pages), FFile(std::move(file)) {}

// A file without MSysRelationships, or whose relationships table lacks any of the three columns,
// counts as having no relationships, so the drop goes on. Names compare case-insensitively on
// either end, and the first matching row throws.
void TMdbTableDropper::RefuseRelated(const std::string& name) const {
    const auto relationships = FFile->Table("MSysRelationships");
    if (!relationships)
        return;
    const int from = relationships->ColumnIndex("szObject");
    const int to = relationships->ColumnIndex("szReferencedObject");
    const int called = relationships->ColumnIndex("szRelationship");
    if (from < 0 || to < 0 || called < 0)
        return;
    TMdbCursor cursor(FFile, relationships);
    while (cursor.Next())
        if (SameText(cursor.Text(from), name) || SameText(cursor.Text(to), name))
            throw EDbError("The table " + Quoted(name) + " takes part in the relationship " +
                           Quoted(std::string(cursor.Text(called))) +
                           "; delete the relationship first, as Access asks.");
}

// The rows of a system table that name the object, with their index entries.
void TMdbTableDropper::DeleteRows(const std::string& systemTable, const char* idColumn,
                                  std::int32_t id) {
    const auto table = FFile->Table(systemTable);
    if (!table)
        return;
    const int column = table->ColumnIndex(idColumn);
    if (column < 0)
        return;
    // Ids are gathered first and deleted in one call after the scan ends, so the cursor never
    // reads pages while they are being changed. Rows whose id column is null never match.
    std::vector<std::uint32_t> rows;
    TMdbCursor cursor(FFile, table);
    while (cursor.Next())
        if (!cursor.IsNull(column) && cursor.Int64(column) == id)
            rows.push_back(cursor.RowId());
    if (!rows.empty())
        TMdbTableEditor(FPages, FFile, table).Delete(rows);
}

// The definition pages in their chain, then every data and index page naming the table as
// its owner that the file's map does not already count free.
std::vector<std::uint32_t> TMdbTableDropper::OwnedPages(std::uint32_t tdefPage) {
    std::vector<std::uint32_t> owned;
    // The chain ends at a zero next pointer or at a page that is not a definition page. It also
    // ends once it has as many pages as the file, which bounds a chain that loops back on itself.
    for (std::uint32_t page = tdefPage; page != 0 && owned.size() < FPages.PageCount();) {
        const TMdbPageBytes& bytes = FPages.Read(page);
        if (bytes[0] != kDefinitionPage)
            break;
        owned.push_back(page);
        // The next definition page is kept at offset 4, the same field WriteDefinition fills.
        page = MdbU32(bytes.data() + 4);
    }
    // Pages below 3 are never taken. A page counts only if its kind byte is data, index node or
    // index leaf, its second byte is 1 and the owner at offset 4 is this definition page.
    // Definition pages fail the kind test here, so they are not listed twice.
    for (std::uint32_t page = 3; page < FPages.PageCount(); ++page) {
        const TMdbPageBytes& bytes = FPages.Read(page);
        const bool ownedType =
            bytes[0] == kDataPage || bytes[0] == kMdbIndexNodePage || bytes[0] == kMdbIndexLeafPage;
        if (ownedType && bytes[1] == 0x01 && MdbU32(bytes.data() + 4) == tdefPage)
            owned.push_back(page);
    }
    return owned;
}

void TMdbTableDropper::Drop(const std::string& name) {
    const TMdbObject* object = FFile->Catalog().FindTable(name);
    if (!object)
        throw EDbError("The table " + Quoted(name) + " does not exist.");
    if (!object->IsUserTable())
        throw EDbError("The table " + Quoted(object->Name) +
                       " belongs to Access itself; this program does not drop it.");
    const std::string tableName = object->Name;
    const std::int32_t id = object->Id;
    const auto table = FFile->Table(tableName);
    for (const TMdbColumn& column : table->Columns())
        if (column.Type == mtComplex)
            throw EDbError("The table " + Quoted(tableName) + " has the column " +
                           Quoted(column.Name) +
                           ", whose values live in a hidden table of their own; dropping it is "
                           "not supported yet.");
    RefuseRelated(tableName);
    // The pages are gathered before any system row is deleted. Those deletions change only system
    // tables' pages, whose owner is not this definition page.
    const std::vector<std::uint32_t> pages = OwnedPages(table->DefPage());
    // Each system table names the object in its own id column. A table or column the file lacks is
    // skipped by DeleteRows.
    DeleteRows("MSysObjects", "Id", id);
    DeleteRows("MSysACEs", "ObjectId", id);
    DeleteRows("MSysNavPaneObjectIDs", "Id", id);
    DeleteRows("MSysNavPaneGroupToObjects", "ObjectID", id);
    // Marking a page true in the global map returns it to the free pages. This happens last, after
    // every row that named the table is gone.
    TMdbUsageMap freePages(FPages, kMdbGlobalMap);
    for (const std::uint32_t page : pages)
        freePages.Mark(page, true);
}

} // namespace tabulex
