/*
 * Answers catalog questions for one connection by opening TDbMetaData kinds restricted to a schema
 * and table and copying their rows into name lists and a TTableInfo. GetTableInfo fills a fresh
 * TTableInfo in a fixed order: columns, then indexes, then the virtual GetConstraints, which the
 * Access dictionary overrides to pick a primary key from the column names already read.
 * ColumnTypeText turns the metadata's type, length, precision and scale into type text, and the
 * statement builders quote names through an Access DBHelper.
 */
#include "source/UniDBDictionary.h"

#include "db/DbConnection.h"
#include "db/DbMetaData.h"
#include "dialect/DBHelper.h"
#include "dialect/Dialects.h"
#include "log/Log.h"

#include <algorithm>

namespace tabulex {

std::string ColumnTypeText(std::string type, const std::string& length,
                           const std::string& precision, const std::string& scale,
                           bool withLargeLengths) {
    // The type is lowercased first, so "DECIMAL" with precision 10 and scale 2 gives
    // "decimal(10,2)"; only listed character and binary types get a length, "VARCHAR" of length 50
    // giving "varchar(50)", while others such as "integer" come back bare.
    type = LowerCase(type);
    if (type == "decimal" || type == "numeric")
        return type + "(" + precision + "," + scale + ")";
    static const char* sized[] = {"varchar",   "nvarchar", "vargraphic",
                                  "varbinary", "char",     "nchar"};
    bool isSized = std::find(std::begin(sized), std::end(sized), type) != std::end(sized);
    // varchar2 and nvarchar2 take a length, and "-1" shows as "MAX", only with withLargeLengths;
    // without it the result is "varchar(-1)" or a bare "varchar2".
    if (withLargeLengths && (type == "varchar2" || type == "nvarchar2"))
        isSized = true;
    if (!isSized)
        return type;
    std::string shown = withLargeLengths && length == "-1" ? "MAX" : length;
    return type + "(" + shown + ")";
}

// The helper is the Access dialect whatever the connection.
TUniDBDictionary::TUniDBDictionary(TDbConnection& connection)
    : FConnection(connection), FHelper(NewDBHelper("Access")) {}

TUniDBDictionary::~TUniDBDictionary() = default;

std::string TUniDBDictionary::ConnectionDescription() const {
    std::string text;
    if (!FConnection.UserName().empty())
        text = FConnection.UserName() + "@";
    text += FConnection.Database();
    // A trailing colon is dropped: user "u" and database "data:" give "u@data"; without a user
    // name only the database text remains.
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return text;
}

std::vector<std::string> TUniDBDictionary::ListTables(const std::string& schema, const char* type) {
    TDbMetaData meta(FConnection);
    meta.SetKind("Tables");
    // The catalog is the connection's own database; the type restriction is "TABLE" for GetTables
    // and "VIEW" for GetViews.
    meta.SetRestriction("TABLE_CATALOG", FConnection.Database());
    meta.SetRestriction("TABLE_SCHEMA", NormalizeName(schema));
    meta.SetRestriction("TABLE_TYPE", type);
    meta.Open();
    std::vector<std::string> names;
    for (; !meta.Eof(); meta.Next())
        names.push_back(meta.Value("TABLE_NAME"));
    return names;
}

std::vector<std::string> TUniDBDictionary::GetTables(const std::string& schema) {
    return ListTables(schema, "TABLE");
}

std::vector<std::string> TUniDBDictionary::GetViews(const std::string& schema) {
    return ListTables(schema, "VIEW");
}

void TUniDBDictionary::OpenTableKind(TDbMetaData& meta, const std::string& kind,
                                     const std::string& schema, const std::string& table) const {
    meta.SetKind(kind);
    meta.SetRestriction("TABLE_SCHEMA", NormalizeName(schema));
    meta.SetRestriction("TABLE_NAME", NormalizeName(table));
    meta.Open();
}

TNameValueList TUniDBDictionary::GetFieldDBTypes(const std::string& schema,
                                                 const std::string& table) {
    TLog::GetLogger().Info("TDBDictionary.GetDBFieldTypes: " + schema + "." + table);
    TDbMetaData meta(FConnection);
    OpenTableKind(meta, "Columns", schema, table);
    TNameValueList types;
    // withLargeLengths is false here, unlike ReadColumns, so these texts keep "-1" lengths and
    // bare varchar2 names.
    for (; !meta.Eof(); meta.Next())
        types.Set(meta.Value("COLUMN_NAME"),
                  ColumnTypeText(meta.Value("DATA_TYPE"), meta.Value("DATA_LENGTH"),
                                 meta.Value("DATA_PRECISION"), meta.Value("DATA_SCALE"), false));
    return types;
}

void TUniDBDictionary::ReadColumns(TTableInfo& info) {
    TDbMetaData meta(FConnection);
    OpenTableKind(meta, "Columns", info.Schema, info.TableName);
    for (; !meta.Eof(); meta.Next()) {
        const std::string& name = meta.Value("COLUMN_NAME");
        info.ColumnNames.push_back(name);
        info.ColumnTypes.Set(
            name, ColumnTypeText(meta.Value("DATA_TYPE"), meta.Value("DATA_LENGTH"),
                                 meta.Value("DATA_PRECISION"), meta.Value("DATA_SCALE"), true));
        // Only the text "0" makes a column not nullable; any other value, empty included, gives
        // "True".
        info.Nullables.Set(name, meta.Value("NULLABLE") == "0" ? "False" : "True");
        // Every column starts with index kind "No"; GetIndexes later adds entries keyed by index
        // name to the same list.
        info.IndexKinds.Set(name, "No");
        info.Defaults.Set(name, meta.Value("DEFAULT_VALUE"));
    }
}

std::unique_ptr<TTableInfo> TUniDBDictionary::GetTableInfo(const std::string& schema,
                                                           const std::string& table) {
    TLog::GetLogger().Info("TDBDictionary.GetTableInfo: " + schema + "." + table);
    auto info = std::make_unique<TTableInfo>();
    info->Schema = schema;
    info->TableName = table;
    // Columns are read before GetConstraints because the Access override scans info.ColumnNames
    // for an "id" column.
    ReadColumns(*info);
    GetIndexes(*info);
    GetConstraints(*info);
    return info;
}

void TUniDBDictionary::GetIndexes(TTableInfo& info) {
    TDbMetaData indexes(FConnection);
    OpenTableKind(indexes, "Indexes", info.Schema, info.TableName);
    // UNIQUE is compared with "True" without regard to case; any other text counts as NON_UNIQUE.
    for (; !indexes.Eof(); indexes.Next())
        info.IndexKinds.Set(indexes.Value("INDEX_NAME"),
                            SameText(indexes.Value("UNIQUE"), "True") ? "UNIQUE" : "NON_UNIQUE");
    TDbMetaData columns(FConnection);
    OpenTableKind(columns, "IndexColumns", info.Schema, info.TableName);
    for (; !columns.Eof(); columns.Next()) {
        const std::string& index = columns.Value("INDEX_NAME");
        // Columns of one index join in metadata row order: rows (ix, a) then (ix, b) give ix =
        // "a,b"; the empty check starts the list with its first column.
        std::string list = info.IndexColumns.Value(index);
        info.IndexColumns.Set(index, list.empty() ? columns.Value("COLUMN_NAME")
                                                  : list + "," + columns.Value("COLUMN_NAME"));
    }
}

std::vector<std::string> TUniDBDictionary::GetUniqueKeyColumns(const std::string& schema,
                                                               const std::string& table) {
    // The full table info is built, constraints included, though only the index lists are read
    // here.
    std::unique_ptr<TTableInfo> info = GetTableInfo(schema, table);
    std::vector<std::string> columns;
    // A comma in the list means several columns, so only single-column unique indexes count; two
    // such indexes on one column list it twice.
    for (const auto& [index, list] : info->IndexColumns.Entries())
        if (info->IndexKinds.Value(index) == "UNIQUE" && list.find(',') == std::string::npos)
            columns.push_back(list);
    return columns;
}

std::string TUniDBDictionary::DropTableStatement(const std::string& schema,
                                                 const std::string& table) const {
    return "drop table " + FHelper->QualifiedName(schema, table);
}

std::string TUniDBDictionary::SelectAllStatement(const std::string& schema,
                                                 const std::string& table) const {
    return "select * from " + FHelper->QualifiedName(schema, table);
}

void TAccessDBDictionary::GetConstraints(TTableInfo& info) {
    TLogger& log = TLog::GetLogger();
    log.Info("TAccessDBDictionary.GetConstraints: " + info.Schema + "." + info.TableName);
    for (const std::string& name : info.ColumnNames)
        if (SameText(name, "id")) {
            info.PrimaryKeys.Set(name, "True");
            log.Info("TAccessDBDictionary.GetConstraints: guess pk is id column.");
            return;
        }
    TDbMetaData meta(FConnection);
    OpenTableKind(meta, "SpecialColumns", info.Schema, info.TableName);
    long lowest = 0;
    bool first = true;
    for (; !meta.Eof(); meta.Next()) {
        long position = std::atol(meta.Value("COLUMN_POSITION").c_str());
        // The first row is always marked, then each row whose position is lower than every earlier
        // one: positions 3, 1, 2 mark the first two columns. Marks are never removed, and a
        // non-numeric position reads as 0.
        if (first || position < lowest) {
            info.PrimaryKeys.Set(meta.Value("COLUMN_NAME"), "True");
            lowest = position;
            first = false;
        }
    }
}

} // namespace tabulex
