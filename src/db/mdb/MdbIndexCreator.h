#pragma once

#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TMdbFile;
class TMdbTable;

//! Adds an index to, or removes one from, a table of an existing file in place, through a
//! page writer, as Access does: the table's definition gains or loses the index's entries
//! (every other byte of it kept), a new index is built from the rows already there, and the
//! pages of a dropped one return to the file's map of free pages.
class TMdbIndexCreator {
public:
    //! file is the file as it was before the change; rows are read from it.
    TMdbIndexCreator(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file);

    //! Throws EDbError naming the table, index, column or key for an index Access would
    //! refuse (a name taken, a second primary key, a repeated key of a unique index, a NULL
    //! where the index disallows it) and for keys this program cannot order as Access does.
    void Create(const std::string& table, const TMdbNewIndex& index);
    //! Throws EDbError naming the index when the table has none of that name or a
    //! relationship needs it.
    void Drop(const std::string& table, const std::string& index);

private:
    std::shared_ptr<const TMdbTable> UserTable(const std::string& name) const;

    TMdbPageWriter& FPages;
    std::shared_ptr<TMdbFile> FFile;
};

} // namespace tabulex
