#pragma once

#include "db/mdb/MdbPageFile.h"
#include "db/mdb/MdbTableWriter.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! The two formats a new database can have.
enum class TMdbNewFormat {
    Jet4,  //!< .mdb, Access 2000-2003
    Ace12, //!< .accdb, Access 2007
};

//! Throws EDbError naming the table or column when Access would refuse a new table of this
//! definition: names (at most 64 characters, no . ! ` [ ] nor leading blank, none beginning
//! with MSys), no columns or more than 255, two columns of one name.
void MdbCheckNewTable(const TMdbNewTable& table);

//! Writes a new Access database: the header, the system tables Access expects, then the
//! tables and rows given to it. Pages go straight to a temporary file; the file appears under
//! its name only when Commit succeeds, so a failed or stopped write leaves nothing behind.
class TMdbDatabaseWriter {
public:
    //! password may be empty; a Jet4 file stores it masked in its header. ACE files with a
    //! password are encrypted, which this writer refuses (EDbError).
    TMdbDatabaseWriter(const std::filesystem::path& path, TMdbNewFormat format,
                       std::string password = {});
    ~TMdbDatabaseWriter();

    //! The format chosen by the file's extension: ".accdb" gives ACE12, anything else Jet4.
    static TMdbNewFormat FormatFor(const std::filesystem::path& path);

    //! Adds a table; throws EDbError when the name or a column is not acceptable.
    TMdbTableWriter& CreateTable(TMdbNewTable table);
    //! Leaves a table out of the catalog (its pages stay unused in the file).
    void DropTable(std::string_view name);
    //! The table of that name (letter case ignored), or nullptr.
    TMdbTableWriter* FindTable(std::string_view name);
    //! Writes the catalog, the usage maps and the definitions and moves the file into place.
    void Commit();

private:
    void CreateSystemTables();
    void WriteCatalog();
    std::uint32_t PutMapRow(const std::string& row);
    std::string OwnedMapRow(const std::vector<std::uint32_t>& pages);
    std::string ReferenceMapRow(const std::vector<bool>& bits);
    void WriteHeader();
    void WriteGlobalMap();

    TMdbPageFile FFile;
    TMdbNewFormat FFormat;
    std::string FPassword;
    double FCreated = 0;
    std::vector<std::unique_ptr<TMdbTableWriter>> FSystemTables;
    std::vector<std::unique_ptr<TMdbTableWriter>> FTables;
    TMdbDataPage FMapPage;
    std::uint32_t FMapPageNumber = 0;
    bool FMapOpen = false;
    bool FCommitted = false;
};

} // namespace tabulex
