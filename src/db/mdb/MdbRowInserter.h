#pragma once

#include "db/mdb/MdbDefinition.h"
#include "db/mdb/MdbGeneralSort.h"
#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tabulex {

class TMdbFile;
class TMdbTable;
struct TMdbIndexColumn;

//! The position in the table of the column an index names by its number; -1 for none.
int MdbColumnOfNumber(const TMdbTable& table, int number);
//! True when index keys of text in this sort order can be made.
bool MdbWritableTextOrder(std::uint32_t sortOrder);
//! The order in which the column of this number keys its texts.
TMdbTextOrder MdbColumnTextOrder(const TMdbDefinition& definition, int number);

//! Adds rows to one table of an existing file in place, through a page writer, as Access
//! does: each row goes onto the table's last data page when it has room, else onto a new
//! page entered in the table's page map; Memo and OLE values longer than a row keeps go to
//! long-value pages; the row count and the autonumber counter (numbers once handed out never
//! return) are kept in the definition, and every index of the table gets the row's entry.
//! One inserter serves any number of rows while its page writer's change lasts.
class TMdbRowInserter {
public:
    TMdbRowInserter(TMdbPageWriter& pages, const TMdbFile& file,
                    std::shared_ptr<const TMdbTable> table);

    //! Adds one row; values follow the table's columns (std::nullopt: NULL, or the next
    //! autonumber). Throws EDbError naming the column, value or index for a row Access would
    //! refuse (a missing required value, a value that does not fit its column, a repeated
    //! key of a unique index) and for what this writer cannot do yet (keys in a sort order it
    //! cannot write, columns whose values live elsewhere). Returns the row's id.
    std::uint32_t Insert(const std::vector<TMdbInput>& values);

private:
    struct TKey {
        std::size_t Index = 0; // in the definition's real indexes
        std::string Bytes;
    };
    void RefuseUnsupported() const;
    std::vector<TMdbInput> WithAutoNumbers(std::vector<TMdbInput> values,
                                           TMdbDefinition& definition) const;
    std::string EncodeRow(const std::vector<TMdbInput>& values);
    void EncodeValue(std::size_t column, const std::string& text, std::string& row);
    std::vector<TKey> Keys(const TMdbDefinition& definition,
                           const std::vector<TMdbInput>& values) const;
    std::string IndexName(const TMdbStoredIndex& index) const;
    std::uint32_t PutRow(const std::string& row, std::uint32_t owner, std::uint32_t& openPage);
    std::uint32_t NewPage(std::uint32_t owner);

    TMdbPageWriter& FPages;
    std::shared_ptr<const TMdbTable> FTable;
    bool FAce = false;
    std::vector<TMdbNewColumn> FColumns; // the columns as the value encoders take them
    std::uint32_t FRowColumns = 0;
    std::uint32_t FVarColumns = 0;
    std::size_t FFixedSize = 0;
    std::uint32_t FDataPage = 0;                     // the page rows go to; 0 until known
    std::uint32_t FLongPage = 0;                     // the long-value page this inserter fills
    std::vector<std::optional<std::string>> FStored; // per column: the value as the row keeps it
};

} // namespace tabulex
