#pragma once

#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageFile.h"
#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TMdbFile;

//! The pages of an existing file as the writers of tables and indexes fill them: new pages
//! come from the end of the file (taken off its map of free pages), and whole pages written
//! go to the page writer, which journals them.
class TMdbChangedPages : public TMdbPageSink {
public:
    explicit TMdbChangedPages(TMdbPageWriter& pages);
    std::uint32_t Allocate() override;
    void Write(std::uint32_t page, const std::uint8_t* bytes) override;

private:
    TMdbPageWriter& FPages;
};

//! Adds a table to an existing file in place, through a page writer, as Access does: a new
//! definition page, an empty root page for each index, usage maps for its pages, and its row
//! in the catalog (MSysObjects, whose indexes are kept). Pages of other objects are left as
//! they are, apart from the catalog's and the file's free-page map.
class TMdbTableCreator {
public:
    //! file is the file as it was before the change; its catalog is read from it.
    TMdbTableCreator(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file);

    //! Gives the next row in the table's column order; false after the last.
    using TRows = std::function<bool(std::vector<TMdbInput>&)>;
    //! Creates the table with the rows given, if any; returns its definition page. Throws
    //! EDbError, naming the table, index, column or value, for a name Access refuses or
    //! already uses, for a row the table cannot take and for an index whose text keys this
    //! program cannot order as the file orders them.
    std::uint32_t Create(const TMdbNewTable& table, const TRows& rows = {});

private:
    void RefuseTakenName(const std::string& name) const;
    std::uint32_t TextSortOrder();
    void AddCatalogRow(std::uint32_t tdefPage, const std::string& name,
                       const std::string& properties);

    TMdbPageWriter& FPages;
    std::shared_ptr<TMdbFile> FFile;
};

} // namespace tabulex
