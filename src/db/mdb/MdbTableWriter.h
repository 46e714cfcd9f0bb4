#pragma once

#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageFile.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace tabulex {

//! The rows of one table being written: encodes each row, fills data pages and long-value
//! pages as they come and writes every full page at once, so memory stays flat however many
//! rows arrive. At the end it gives the pages it owns and its table definition.
class TMdbTableWriter {
public:
    //! tdefPage is the table's definition page, already reserved; system tables are marked
    //! as such in the definition.
    TMdbTableWriter(TMdbNewTable definition, std::uint32_t tdefPage, bool system,
                    TMdbPageFile& file);

    const TMdbNewTable& Definition() const { return FTable; }
    std::uint32_t DefinitionPage() const { return FTdefPage; }
    std::uint32_t RowCount() const { return FRowCount; }

    //! Adds one row; values follow the table's column order and may be fewer (the rest are
    //! NULL or their autonumber). Throws EDbError naming the column for a value that does
    //! not fit, for NULL in a Required column and for a row larger than a page.
    void Insert(const std::vector<TMdbInput>& values);
    //! Adds an index before the first row: its columns must exist; a unique index refuses
    //! rows whose key repeats (text compared without regard to case, NULL keys exempt) and a
    //! primary key makes its columns Required. The index is kept as the table's definition
    //! of uniqueness; its B-tree pages are not written.
    void AddIndex(const TMdbNewIndex& index);
    //! Writes the pages still being filled.
    void Flush();
    //! The data pages of the table, in page order.
    const std::vector<std::uint32_t>& DataPages() const { return FDataPages; }
    //! The table's LvProp blob for the catalog (MR2: Required and DefaultValue of the
    //! columns that have them); empty when no column has one.
    std::string PropertiesBlob() const;
    //! The table definition page(s), given the usage-map rows of owned and free pages.
    void WriteDefinition(std::uint32_t ownedMap, std::uint32_t freeMap);

private:
    struct TLayout {
        std::uint16_t FixedOffset = 0;
        std::uint16_t VarIndex = 0;
    };
    void Layout();
    std::string EncodeRow(const std::vector<TMdbInput>& values);
    std::string LongValue(const std::string& bytes);
    std::uint32_t PutLongRow(const std::string& row);
    void StoreRow(const std::string& row);
    std::string DefinitionBytes(std::uint32_t ownedMap, std::uint32_t freeMap) const;

    TMdbNewTable FTable;
    std::uint32_t FTdefPage;
    bool FSystem;
    TMdbPageFile& FFile;
    std::vector<TLayout> FLayout;
    std::size_t FFixedSize = 0;
    std::uint16_t FVarCount = 0;
    std::uint32_t FRowCount = 0;
    std::int32_t FAutoNumber = 0;
    TMdbDataPage FData;
    std::uint32_t FDataPage = 0;
    bool FDataOpen = false;
    TMdbDataPage FLval;
    std::uint32_t FLvalPage = 0;
    bool FLvalOpen = false;
    std::vector<std::uint32_t> FDataPages;
    struct TUnique {
        std::string Name;
        std::vector<std::size_t> Columns;
        std::unordered_set<std::string> Keys;
    };
    std::vector<TUnique> FUnique;
    void CheckUnique(const std::vector<TMdbInput>& values);
};

} // namespace tabulex
