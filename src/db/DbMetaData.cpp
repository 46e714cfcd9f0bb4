/*
 * Builds metadata about the connected database as rows of text columns, one result set per kind.
 * Open resets the object, checks the connection, sets the column list for FKind and fills FRows
 * through one reader per kind. "Tables" reads the connection's lists of tables and saved queries.
 * The other kinds walk RestrictedTables and read each table's definition from the file.
 * Restrictions filter rows as they are built, and Next and Value then walk FRows by FRow until
 * Eof.
 */
#include "db/DbMetaData.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <filesystem>

namespace tabulex {

namespace {

// Value returns a reference, so out-of-range requests need an empty string that outlives every
// caller.
const std::string kEmpty;

std::string NumberText(int value) {
    return std::to_string(value);
}

// Digits and scale the numeric types hold, as DATA_PRECISION and DATA_SCALE give them.
std::pair<std::string, std::string> PrecisionOf(const TMdbColumn& column) {
    // Integer kinds give a scale of "0", float and double leave the scale empty, and money keeps
    // four decimal places. Only mtNumeric reads the column's own precision and scale, and any
    // other type gives two empty strings.
    switch (column.Type) {
    case mtByte:
        return {"3", "0"};
    case mtInt:
        return {"5", "0"};
    case mtLong:
        return {"10", "0"};
    case mtBigInt:
        return {"19", "0"};
    case mtFloat:
        return {"7", ""};
    case mtDouble:
        return {"15", ""};
    case mtMoney:
        return {"19", "4"};
    case mtNumeric:
        return {NumberText(column.Precision), NumberText(column.Scale)};
    default:
        return {"", ""};
    }
}

} // namespace

// Only a reference is kept, so the connection must outlive this object.
TDbMetaData::TDbMetaData(TDbConnection& connection) : FConnection(connection) {}

void TDbMetaData::SetRestriction(std::string_view name, std::string_view value) {
    FRestrictions.Set(name, value);
}

void TDbMetaData::Open() {
    // Close comes first, so a throw from CheckConnected, an unknown kind or a reader leaves
    // FActive false and Eof true.
    Close();
    FConnection.CheckConnected();
    if (SameText(FKind, "Tables")) {
        FColumns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "TABLE_TYPE", "QUERY_KIND"};
        ReadTables();
    } else if (SameText(FKind, "Columns")) {
        FColumns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",    "COLUMN_NAME",
                    "POSITION",      "DATA_TYPE",    "DATA_LENGTH",   "DATA_PRECISION",
                    "DATA_SCALE",    "NULLABLE",     "DEFAULT_VALUE", "DESCRIPTION"};
        // With an empty table list the result still opens, with zero rows.
        for (const std::string& name : RestrictedTables())
            ReadColumns(name);
    } else if (SameText(FKind, "Indexes")) {
        FColumns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME",
                    "INDEX_NAME",    "UNIQUE",       "PRIMARY_KEY"};
        for (const std::string& name : RestrictedTables())
            ReadIndexes(name, false);
    } else if (SameText(FKind, "IndexColumns")) {
        FColumns = {"TABLE_CATALOG", "TABLE_SCHEMA",    "TABLE_NAME", "INDEX_NAME",
                    "COLUMN_NAME",   "COLUMN_POSITION", "SORT_ORDER"};
        for (const std::string& name : RestrictedTables())
            ReadIndexes(name, true);
    } else if (SameText(FKind, "SpecialColumns")) {
        FColumns = {"TABLE_CATALOG", "TABLE_SCHEMA", "TABLE_NAME", "COLUMN_NAME",
                    "COLUMN_POSITION"};
        for (const std::string& name : RestrictedTables())
            ReadSpecialColumns(name);
    } else {
        throw EDbError("Unknown metadata kind \"" + FKind +
                       "\"; known are Tables, Columns, Indexes, IndexColumns and "
                       "SpecialColumns.");
    }
    // FRow 0 is the first row; with no rows Eof is already true.
    FActive = true;
    FRow = 0;
}

void TDbMetaData::Close() {
    FActive = false;
    FColumns.clear();
    FRows.clear();
    FRow = 0;
}

void TDbMetaData::Next() {
    // Next stops at FRows.size(), so calling it past the end keeps Eof true.
    if (FRow < FRows.size())
        ++FRow;
}

int TDbMetaData::FieldIndex(std::string_view name) const {
    for (std::size_t i = 0; i < FColumns.size(); ++i)
        if (SameText(FColumns[i], name))
            return static_cast<int>(i);
    return -1;
}

const std::string& TDbMetaData::Value(int field) const {
    // An unknown name reaches here as -1 through FieldIndex and also gets kEmpty.
    if (Eof() || field < 0 || field >= FieldCount())
        return kEmpty;
    return FRows[FRow][static_cast<std::size_t>(field)];
}

const std::string& TDbMetaData::Value(std::string_view name) const {
    return Value(FieldIndex(name));
}

bool TDbMetaData::SchemaMatches() const {
    // ReadTables and RestrictedTables both give nothing when this is false.
    return FRestrictions.Value("TABLE_SCHEMA").empty();
}

void TDbMetaData::ReadTables() {
    if (!SchemaMatches())
        return;
    // The catalog restriction names the database: its path or its file name.
    const std::string& catalog = FRestrictions.Value("TABLE_CATALOG");
    const std::string& database = FConnection.Database();
    // Example: for the database "/data/Sales.accdb", the catalog "/data/Sales.accdb" matches
    // exactly (case counts), "sales.accdb" matches by file name and "SALES" by stem (case
    // ignored).
    if (!catalog.empty()) {
        const std::filesystem::path path(database);
        if (catalog != database && !SameText(catalog, path.filename().string()) &&
            !SameText(catalog, path.stem().string()))
            return;
    }
    const std::string& type = FRestrictions.Value("TABLE_TYPE");
    const std::string& name = FRestrictions.Value("TABLE_NAME");
    // An empty TABLE_TYPE or TABLE_NAME restriction lets every row through; TABLE_SCHEMA is always
    // empty.
    auto add = [&](const std::string& table, const char* kind, const std::string& queryKind) {
        if ((type.empty() || SameText(type, kind)) && (name.empty() || SameText(name, table)))
            AddRow({database, "", table, kind, queryKind});
    };
    for (const std::string& table : FConnection.Tables())
        add(table, "TABLE", "");
    // Saved queries that return rows are views; the ones that change data are listed only
    // when asked for by their own type.
    for (const TDbSavedQuery& query : FConnection.SavedQueries())
        if (query.ReturnsRows)
            add(query.Name, "VIEW", query.Kind);
    // With no type restriction, only tables and views are listed.
    if (SameText(type, "ACTION QUERY"))
        for (const TDbSavedQuery& query : FConnection.SavedQueries())
            if (!query.ReturnsRows)
                add(query.Name, "ACTION QUERY", query.Kind);
    if (SameText(type, "SYSTEM TABLE"))
        for (const std::string& table : FConnection.SystemTables())
            add(table, "SYSTEM TABLE", "");
}

// A name restriction is looked up in the catalog and the catalog's own spelling of the name is
// returned. An unknown name gives no tables, and an empty name gives Tables(), which has no system
// tables.
std::vector<std::string> TDbMetaData::RestrictedTables() const {
    if (!SchemaMatches())
        return {};
    const std::string& name = FRestrictions.Value("TABLE_NAME");
    if (name.empty())
        return FConnection.Tables();
    const TMdbObject* object = FConnection.File().Catalog().FindTable(name);
    if (!object)
        return {};
    return {object->Name};
}

void TDbMetaData::ReadColumns(const std::string& name) {
    // A table the file does not give back is skipped.
    auto table = FConnection.File().Table(name);
    if (!table)
        return;
    // Positions count from 1 because of the pre-increment.
    int position = 0;
    for (const TMdbColumn& column : table->Columns()) {
        const auto [precision, scale] = PrecisionOf(column);
        AddRow({FConnection.Database(), "", table->Name(), column.Name, NumberText(++position),
                column.TypeName, NumberText(column.Length), precision, scale,
                column.Required ? "0" : "1", column.DefaultValue, column.Description});
    }
}

// columns picks the form of the result: one row per index when false, one row per indexed column
// when true.
void TDbMetaData::ReadIndexes(const std::string& name, bool columns) {
    auto table = FConnection.File().Table(name);
    if (!table)
        return;
    for (const TMdbIndex& index : table->Indexes()) {
        if (!columns) {
            AddRow({FConnection.Database(), "", table->Name(), index.Name,
                    index.Unique ? "True" : "False", index.Primary ? "True" : "False"});
            continue;
        }
        for (std::size_t k = 0; k < index.Columns.size(); ++k) {
            // index.Columns holds positions into the table's column list, and k also indexes
            // Descending, so the two lists run in parallel.
            const TMdbColumn& column = table->Columns()[static_cast<std::size_t>(index.Columns[k])];
            AddRow({FConnection.Database(), "", table->Name(), index.Name, column.Name,
                    NumberText(static_cast<int>(k) + 1), index.Descending[k] ? "DESC" : "ASC"});
        }
    }
}

// Only primary indexes add rows, so a table without a primary key gives none.
void TDbMetaData::ReadSpecialColumns(const std::string& name) {
    auto table = FConnection.File().Table(name);
    if (!table)
        return;
    for (const TMdbIndex& index : table->Indexes()) {
        if (!index.Primary)
            continue;
        for (std::size_t k = 0; k < index.Columns.size(); ++k)
            AddRow({FConnection.Database(), "", table->Name(),
                    table->Columns()[static_cast<std::size_t>(index.Columns[k])].Name,
                    NumberText(static_cast<int>(k) + 1)});
    }
}

} // namespace tabulex
