#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulex {

class TDbConnection;
class TMdbPageWriter;

//! True for the statements that change the structure of an existing file in place: CREATE
//! TABLE, CREATE [UNIQUE] INDEX, DROP TABLE, DROP INDEX and SELECT ... INTO.
bool IsAccessStructureChange(std::string_view sql);

//! Runs such a statement on the open connection through the page writer, which the caller
//! commits; the connection's file must be opened anew before the next statement reads the
//! catalog.
class TAccessStructureChange {
public:
    TAccessStructureChange(TDbConnection& connection, TMdbPageWriter& pages);

    //! Throws EDbSqlError naming the statement for what it cannot run; pages then hold
    //! changes the caller must drop.
    void Run(const std::string& statement);

private:
    void SelectInto(const std::string& table, const std::string& select);

    TDbConnection& FConnection;
    TMdbPageWriter& FPages;
};

} // namespace tabulex
