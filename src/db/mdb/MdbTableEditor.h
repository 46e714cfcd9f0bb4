#pragma once

#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tabulex {

class TMdbCursor;
class TMdbFile;
class TMdbTable;
struct TMdbDefinition;
struct TMdbStoredIndex;

//! Throws EDbError when this program cannot change the file in place: Jet3 files, encrypted
//! files and files whose pages Jet encodes.
void MdbCheckChangeable(const TMdbFile& file);

//! The key the row inserter gives the cursor's row in the index, made from the row as the
//! file keeps it (ace: the ACE12 order of Decimal values); false where it cannot be made the
//! same way (text in a sort order or a column type the key writer does not know).
bool MdbRowKey(TMdbCursor& cursor, const TMdbTable& table, const TMdbDefinition& definition,
               const TMdbStoredIndex& index, bool ace, std::string& key);

//! Changes the rows of one table of an existing file in place, through a page writer, as
//! Access does: rows are flagged deleted where they stand, their long values freed, the
//! table's row count kept and the entries of every index of the table removed.
class TMdbTableEditor {
public:
    //! file is the file as it was before the change; rows are read from it.
    TMdbTableEditor(TMdbPageWriter& pages, std::shared_ptr<TMdbFile> file,
                    std::shared_ptr<const TMdbTable> table);

    //! Deletes the rows with these ids (page << 8 | row); ids of rows that are gone already
    //! are skipped. Returns the number of rows deleted. Throws EDbError, changing nothing,
    //! for tables whose rows own values elsewhere that this writer cannot free yet
    //! (attachment, multi-value and version-history columns).
    std::size_t Delete(const std::vector<std::uint32_t>& rowIds);

private:
    struct TIndexEntries {
        std::vector<std::pair<std::string, std::uint32_t>> Keyed; // key, row id
        std::unordered_set<std::uint32_t> Unkeyed;                // rows without a key made
    };
    void RefuseOwnedValues() const;
    void RemoveEntries(std::uint32_t root, TIndexEntries& entries,
                       const std::unordered_set<std::uint32_t>& deleted);
    bool MarkDeleted(std::uint32_t rowId, std::uint32_t owner, bool followOverflow);
    void FreeLongValue(std::string_view field);

    TMdbPageWriter& FPages;
    std::shared_ptr<TMdbFile> FFile;
    std::shared_ptr<const TMdbTable> FTable;
};

} // namespace tabulex
