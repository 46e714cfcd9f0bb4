/*
 * Reads the catalog table MSysObjects into a list of objects and answers lookups over it, and
 * separately reads the rows of MSysQueries and MSysComplexColumns. Each reader finds its columns
 * by name, then walks every row with a TMdbCursor, reading a missing or null column as an empty
 * string or zero. Read throws EDbDamaged when the catalog lacks Id, Name or Type or yields no row.
 * The two other readers return an empty result when their table or a key column is missing. The
 * lookups scan the list from the start and return pointers into it, or nullptr.
 */
#include "db/mdb/MdbCatalog.h"

#include "db/DbError.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "platform/Strings.h"

namespace tabulex {

namespace {

// Read loads the catalog from this definition page directly rather than looking it up by name.
constexpr std::int32_t kCatalogId = 2; // MSysObjects is defined on page 2
// Upper bound on the objects Read keeps; rows past it are never fetched and are silently left out.
constexpr std::size_t kMaxObjects = 1'000'000;
// Any one of these bits set in Flags marks an object as a system object in IsSystem.
constexpr std::uint32_t kSystemFlags = 0x80000002;

// Column positions of a system table by name; -1 when missing.
struct TColumns {
    // Keeps a reference to the table, so a TColumns must not outlive the table it was made from.
    explicit TColumns(const TMdbTable& table) : FTable(table) {}
    int operator[](std::string_view name) const { return FTable.ColumnIndex(name); }
    const TMdbTable& FTable;
};

// A column absent from the table (-1) and a null cell both give "", so callers cannot tell them
// from an empty text.
std::string TextOf(TMdbCursor& cursor, int column) {
    return column >= 0 && !cursor.IsNull(column) ? std::string(cursor.Text(column)) : "";
}

// Absent and null both give 0, the same as a stored zero.
std::int64_t IntOf(TMdbCursor& cursor, int column) {
    return column >= 0 && !cursor.IsNull(column) ? cursor.Int64(column) : 0;
}

} // namespace

// Either test alone suffices: a flagged object with any name, or an unflagged one named MSys....
bool TMdbObject::IsSystem() const {
    return (Flags & kSystemFlags) != 0 || StartsWithText(Name, "MSys");
}

bool TMdbObject::IsTemporary() const {
    return StartsWithText(Name, "~TMP");
}

// Only Id, Name and Type must exist; ParentId, Flags and LvProp read as 0 or empty when the
// catalog has no such column.
TMdbCatalog TMdbCatalog::Read(TMdbFile& file) {
    auto table = TMdbTable::Load(file, kCatalogId, "MSysObjects", {});
    const TColumns column(*table);
    const int id = column["Id"];
    const int parentId = column["ParentId"];
    const int name = column["Name"];
    const int type = column["Type"];
    const int flags = column["Flags"];
    const int lvProp = column["LvProp"];
    if (id < 0 || name < 0 || type < 0)
        throw EDbDamaged(file.DamagedMessage("its catalog lacks the Id, Name or Type column"));
    TMdbCatalog catalog;
    TMdbCursor cursor(file.shared_from_this(), table);
    // The size test comes first so that no row beyond kMaxObjects is fetched from the cursor.
    while (catalog.FObjects.size() < kMaxObjects && cursor.Next()) {
        TMdbObject object;
        object.Id = static_cast<std::int32_t>(IntOf(cursor, id));
        object.ParentId = static_cast<std::int32_t>(IntOf(cursor, parentId));
        object.Name = TextOf(cursor, name);
        object.Type = static_cast<int>(IntOf(cursor, type));
        object.Flags = static_cast<std::uint32_t>(IntOf(cursor, flags));
        // LvProp is kept as raw bytes and only for table objects; other types leave it empty.
        if (object.IsTable() && lvProp >= 0 && !cursor.IsNull(lvProp))
            object.LvProp = std::string(cursor.Bytes(lvProp));
        catalog.FObjects.push_back(std::move(object));
    }
    // A catalog without rows is reported as damage rather than returned as an empty list.
    if (catalog.FObjects.empty())
        throw EDbDamaged(file.DamagedMessage("its catalog holds no objects"));
    return catalog;
}

// Objects of other types are passed over, so a query that shares a table's name is never returned.
const TMdbObject* TMdbCatalog::FindTable(std::string_view name) const {
    for (const TMdbObject& object : FObjects)
        if (object.IsTable() && SameText(object.Name, name))
            return &object;
    return nullptr;
}

// Matches objects of any type; the first one in catalog order with that id wins.
const TMdbObject* TMdbCatalog::FindById(std::int32_t id) const {
    for (const TMdbObject& object : FObjects)
        if (object.Id == id)
            return &object;
    return nullptr;
}

std::vector<std::string> TMdbCatalog::UserTables() const {
    std::vector<std::string> names;
    for (const TMdbObject& object : FObjects)
        if (object.IsUserTable())
            names.push_back(object.Name);
    return names;
}

// Takes exactly the tables UserTables leaves out for their ~TMP name; system tables stay excluded
// even when named ~TMP.
std::vector<std::string> TMdbCatalog::TemporaryTables() const {
    std::vector<std::string> names;
    for (const TMdbObject& object : FObjects)
        if (object.IsTable() && !object.IsSystem() && object.IsTemporary())
            names.push_back(object.Name);
    return names;
}

// Rows are grouped by ObjectId in the order the cursor delivers them; Order is kept as raw bytes.
// A missing Attribute or ObjectId column gives an empty map, not an error.
std::map<std::int32_t, std::vector<TQueryDefRow>> ReadQueryDefRows(TMdbFile& file) {
    std::map<std::int32_t, std::vector<TQueryDefRow>> queries;
    auto table = file.Table("MSysQueries");
    if (!table)
        return queries;
    const TColumns column(*table);
    const int attribute = column["Attribute"];
    const int expression = column["Expression"];
    const int flag = column["Flag"];
    const int name1 = column["Name1"];
    const int name2 = column["Name2"];
    const int objectId = column["ObjectId"];
    const int order = column["Order"];
    if (attribute < 0 || objectId < 0)
        return queries;
    TMdbCursor cursor(file.shared_from_this(), table);
    while (cursor.Next()) {
        TQueryDefRow row;
        row.Attribute = static_cast<int>(IntOf(cursor, attribute));
        row.Expression = TextOf(cursor, expression);
        row.Flag = static_cast<int>(IntOf(cursor, flag));
        row.Name1 = TextOf(cursor, name1);
        row.Name2 = TextOf(cursor, name2);
        row.ObjectId = static_cast<std::int32_t>(IntOf(cursor, objectId));
        if (order >= 0 && !cursor.IsNull(order))
            row.Order = std::string(cursor.Bytes(order));
        queries[row.ObjectId].push_back(std::move(row));
    }
    return queries;
}

// Missing ColumnName or either id column gives an empty list; rows with null cells still yield a
// ref with "" or 0.
std::vector<TMdbComplexColumnRef> ReadComplexColumns(TMdbFile& file) {
    std::vector<TMdbComplexColumnRef> refs;
    auto table = file.Table("MSysComplexColumns");
    if (!table)
        return refs;
    const TColumns column(*table);
    const int name = column["ColumnName"];
    const int conceptual = column["ConceptualTableID"];
    const int flat = column["FlatTableID"];
    if (name < 0 || conceptual < 0 || flat < 0)
        return refs;
    TMdbCursor cursor(file.shared_from_this(), table);
    while (cursor.Next()) {
        TMdbComplexColumnRef ref;
        ref.ColumnName = TextOf(cursor, name);
        ref.ConceptualTableId = static_cast<std::int32_t>(IntOf(cursor, conceptual));
        ref.FlatTableId = static_cast<std::int32_t>(IntOf(cursor, flat));
        refs.push_back(std::move(ref));
    }
    return refs;
}

} // namespace tabulex
