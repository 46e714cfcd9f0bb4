#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulex {

class TDbConnection;
class TMdbPageWriter;

//! True for the statements that change an existing file in place, page by page, rather
//! than by writing the file anew: DELETE.
bool IsAccessRowChange(std::string_view sql);

//! Runs one such statement on the open connection: the SQL engine finds the rows, the
//! table editor changes their pages through pages, which the caller commits. Returns the
//! number of rows changed. Throws EDbSqlError naming the statement for what it cannot run;
//! pages then hold changes the caller must drop.
std::size_t RunAccessRowChange(TDbConnection& connection, TMdbPageWriter& pages,
                               const std::string& statement);

} // namespace tabulex
