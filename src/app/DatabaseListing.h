#pragma once

#include <string>

namespace tabulex {

class TDbConnection;

//! The database's tables and saved queries, one a line: name, kind and row count, separated
//! by tabs; as a JSON array of objects when json is set. A query that cannot be counted
//! without running it with values (an action query, or one that asks for parameters) has no
//! count.
std::string ListTables(TDbConnection& connection, bool json);

//! A table's columns, one a line: name, Access type and "NOT NULL" where a value is required;
//! as a JSON array of objects when json is set. Throws when the database has no such table.
std::string ListColumns(TDbConnection& connection, const std::string& table, bool json);

} // namespace tabulex
