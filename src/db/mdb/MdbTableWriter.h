#pragma once

#include "db/DbError.h"
#include "db/mdb/MdbIndexWriter.h"
#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tabulex {

//! The rows of one table being written: encodes each row, fills data pages and long-value
//! pages as they come and writes every full page at once, so memory stays flat however many
//! rows arrive. At the end it gives the pages it owns and its table definition.
class TMdbTableWriter {
public:
    //! tdefPage is the table's definition page, already reserved; system tables are marked
    //! as such in the definition; ace selects the ACE12 order of Decimal index keys.
    TMdbTableWriter(TMdbNewTable definition, std::uint32_t tdefPage, bool system, bool ace,
                    TMdbPageSink& file);

    const TMdbNewTable& Definition() const { return FTable; }
    std::uint32_t DefinitionPage() const { return FTdefPage; }
    std::uint32_t RowCount() const { return FRowCount; }

    //! Adds one row; values follow the table's column order and may be fewer (the rest are
    //! NULL or their autonumber). Throws EDbError naming the column for a value that does
    //! not fit, for NULL in a Required column and for a row larger than a page.
    void Insert(const std::vector<TMdbInput>& values);
    //! Adds an index before the first row: its columns must exist and be of a type Access
    //! indexes; a unique index refuses rows whose key repeats (keys compared as Access
    //! compares them: text without regard to case; keys with a NULL exempt; found when the
    //! index is written) and a primary key makes its columns Required.
    void AddIndex(const TMdbNewIndex& index);
    //! Writes the pages still being filled.
    void Flush();
    //! Writes the index pages of every index, once all rows are in. A unique index whose
    //! key repeats throws EDbError here, when its keys are sorted.
    void WriteIndexes();
    //! The data pages of the table, in page order.
    const std::vector<std::uint32_t>& DataPages() const { return FDataPages; }
    //! The indexes written into the file. An index whose text keys hold a character of
    //! unknown weight cannot be given Access's order by this writer and is left out (its
    //! uniqueness is still enforced); UnstoredIndexes names those.
    std::size_t StoredIndexCount() const;
    //! The pages of the n-th stored index, after WriteIndexes.
    const std::vector<std::uint32_t>& IndexPages(std::size_t n) const;
    //! Names of the indexes left out of the file.
    std::vector<std::string> UnstoredIndexes() const;
    //! The table's LvProp blob for the catalog (MR2: Required and DefaultValue of the
    //! columns that have them); empty when no column has one.
    std::string PropertiesBlob() const;
    //! The sort order of text columns, as language << 8 | version; the General order of
    //! Access 2000-2007 unless set.
    void SetTextSortOrder(std::uint32_t sortOrder) { FSortOrder = sortOrder; }
    //! The table definition page(s), given the usage-map rows of owned and free pages and
    //! one usage-map row per stored index.
    void WriteDefinition(std::uint32_t ownedMap, std::uint32_t freeMap,
                         const std::vector<std::uint32_t>& indexMaps);

private:
    struct TLayout {
        std::uint16_t FixedOffset = 0;
        std::uint16_t VarIndex = 0;
    };
    struct TIndex {
        TMdbNewIndex Definition;
        std::vector<TMdbIndexColumn> Columns;
        bool Stored = true;
        TMdbIndexWriter Entries;
        std::unordered_set<std::string> Keys; // keys of a unique index left out of the file
        std::uint32_t Root = 0;
        std::uint32_t Distinct = 0;
        std::vector<std::uint32_t> Pages;
    };
    void Layout();
    void EncodeRow(const std::vector<TMdbInput>& values);
    std::string LongValue(const std::string& bytes);
    std::uint32_t PutLongRow(const std::string& row);
    std::uint32_t StoreRow(const std::string& row);
    void IndexKeys(const std::vector<TMdbInput>& values);
    EDbError RepeatedKey(const TIndex& index) const;
    std::string DefinitionBytes(std::uint32_t ownedMap, std::uint32_t freeMap,
                                const std::vector<std::uint32_t>& indexMaps) const;
    void AppendIndexDefinitions(std::string& d, const std::vector<std::uint32_t>& indexMaps) const;

    TMdbNewTable FTable;
    std::uint32_t FTdefPage;
    bool FSystem;
    bool FAce;
    TMdbPageSink& FFile;
    std::uint32_t FSortOrder;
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
    std::vector<TIndex> FIndexes;
    std::vector<bool> FIndexed; // per column: part of some index
    // Per-row work space, kept so that rows cost no allocations once the first is written.
    std::string FRow;                                    // the row being encoded
    std::string FMask;                                   // its NULL mask
    std::vector<std::uint32_t> FOffsets;                 // its variable values' offsets
    std::vector<std::optional<std::string_view>> FCells; // indexed values as stored, by column
    std::vector<std::pair<std::uint32_t, std::uint32_t>> FCellAt; // their place in FRow
    std::vector<std::string> FLongCells; // indexed Memo values (not in FRow)
    std::vector<std::string> FKeys;      // index keys of the row, by index
    std::vector<bool> FExempt;           // by index: the key has a NULL
};

} // namespace tabulex
