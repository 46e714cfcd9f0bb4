#pragma once

#include "db/mdb/MdbNewTable.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace tabulex {

class TDbConnection;
class TMdbPageWriter;
class TMdbRowInserter;
struct TAccessInsertSelect;
class TAccessRowSpool;
class TMdbTable;

//! True for the statements that change an existing file in place, page by page, rather
//! than by writing the file anew: DELETE, UPDATE, INSERT ... VALUES and INSERT ... SELECT.
bool IsAccessRowChange(std::string_view sql);
//! True for INSERT ... VALUES: such statements read nothing but the pages they change, so a
//! run of them can share one change of the file.
bool IsAccessRowInsert(std::string_view sql);

//! Runs such statements one after the other on the open connection: the SQL engine finds the
//! rows to delete, the table editor and the row inserter change pages through the page
//! writer, which the caller commits. Rows a DELETE should find are those of the committed
//! file, so a DELETE comes first in its change.
class TAccessRowChange {
public:
    TAccessRowChange(TDbConnection& connection, TMdbPageWriter& pages);
    ~TAccessRowChange();
    TAccessRowChange(const TAccessRowChange&) = delete;
    TAccessRowChange& operator=(const TAccessRowChange&) = delete;

    //! Returns the number of rows changed. Throws EDbSqlError naming the statement for what
    //! it cannot run; pages then hold changes the caller must drop.
    std::size_t Run(const std::string& statement);

private:
    std::size_t Delete(const std::string& statement);
    std::size_t Insert(const std::string& statement);
    std::size_t InsertSelected(const TAccessInsertSelect& insert, const std::string& statement);
    std::size_t DeleteInParts(const std::shared_ptr<const TMdbTable>& table,
                              const std::vector<std::uint32_t>& rows);
    void InsertAll(const std::shared_ptr<const TMdbTable>& table, TAccessRowSpool& rows);
    std::size_t Update(const std::string& statement);

    TDbConnection& FConnection;
    TMdbPageWriter& FPages;
    std::map<std::uint32_t, std::unique_ptr<TMdbRowInserter>> FInserters; // by table
};

//! A result column's value as the row encoders take it: NULL, numbers as text, text as
//! UTF-8, bytes as they are.
TMdbInput AccessRowInput(sqlite3_stmt* statement, int column);

} // namespace tabulex
