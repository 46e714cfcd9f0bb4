#pragma once

#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TMdbFile;

//! Removes a table from an existing file in place, through a page writer, as Access does:
//! its catalog row and its rows in the system tables that name it go (their indexes kept),
//! and its definition, data and index pages return to the file's map of free pages. Pages of
//! other objects are left as they are.
class TMdbTableDropper {
public:
    //! file is the file as it was before the change; its catalog is read from it.
    TMdbTableDropper(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file);

    //! Drops the table. Throws EDbError, naming the table, when there is no such user table,
    //! when a relationship joins it (Access refuses those too) and when its values live in
    //! hidden tables of their own.
    void Drop(const std::string& name);

private:
    void RefuseRelated(const std::string& name) const;
    void DeleteRows(const std::string& systemTable, const char* idColumn, std::int32_t id);
    std::vector<std::uint32_t> OwnedPages(std::uint32_t tdefPage);

    TMdbPageWriter& FPages;
    std::shared_ptr<TMdbFile> FFile;
};

} // namespace tabulex
