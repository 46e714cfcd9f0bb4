#pragma once

#include "platform/Strings.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TDbConnection;

//! Metadata of the connected database as rows of named text columns, walked like a query.
//! Kinds and the columns they give:
//! - "Tables": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE ("TABLE", "VIEW" for a
//!   saved query that returns rows, "ACTION QUERY" for one that changes data, "SYSTEM
//!   TABLE"; the last two only when restricted to), QUERY_KIND (a saved query's kind:
//!   "Select", "Union", "Crosstab", "Append", ...); restrictions TABLE_CATALOG, TABLE_SCHEMA,
//!   TABLE_TYPE, TABLE_NAME.
//! - "Columns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, POSITION, DATA_TYPE,
//!   DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE ("0" when required, else "1"),
//!   DEFAULT_VALUE, DESCRIPTION.
//! - "Indexes": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, UNIQUE ("True"/"False"),
//!   PRIMARY_KEY ("True"/"False").
//! - "IndexColumns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, INDEX_NAME, COLUMN_NAME,
//!   COLUMN_POSITION, SORT_ORDER ("ASC"/"DESC").
//! - "SpecialColumns": TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME,
//!   COLUMN_POSITION (the primary key's columns, numbered from 1).
//! The table kinds take the restrictions TABLE_SCHEMA and TABLE_NAME (all tables when the
//! name is empty). Access has no schemas: a non-empty TABLE_SCHEMA matches nothing.
class TDbMetaData {
public:
    explicit TDbMetaData(TDbConnection& connection);

    void SetKind(std::string kind) { FKind = std::move(kind); }
    const std::string& Kind() const { return FKind; }
    //! Sets a restriction by name (ASCII case ignored); an empty value restricts nothing.
    void SetRestriction(std::string_view name, std::string_view value);
    void ClearRestrictions() { FRestrictions.Clear(); }

    //! Reads the rows. Throws EDbError for an unknown kind, a closed connection or a table
    //! whose definition cannot be read.
    void Open();
    void Close();
    bool Active() const { return FActive; }
    bool Eof() const { return !FActive || FRow >= FRows.size(); }
    void Next();
    std::size_t RecordCount() const { return FRows.size(); }

    int FieldCount() const { return static_cast<int>(FColumns.size()); }
    const std::string& FieldName(int field) const { return FColumns.at(field); }
    int FieldIndex(std::string_view name) const;
    //! A value of the current row; empty for unknown fields or past the end.
    const std::string& Value(int field) const;
    const std::string& Value(std::string_view name) const;

private:
    void ReadTables();
    void ReadColumns(const std::string& table);
    void ReadIndexes(const std::string& table, bool columns);
    void ReadSpecialColumns(const std::string& table);
    std::vector<std::string> RestrictedTables() const;
    bool SchemaMatches() const;
    void AddRow(std::vector<std::string> values) { FRows.push_back(std::move(values)); }

    TDbConnection& FConnection;
    std::string FKind;
    TNameValueList FRestrictions;
    bool FActive = false;
    std::vector<std::string> FColumns;
    std::vector<std::vector<std::string>> FRows;
    std::size_t FRow = 0;
};

} // namespace tabulex
