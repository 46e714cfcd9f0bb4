#pragma once

#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tabulex {

//! One column of a real index as the table definition stores it.
struct TMdbStoredKeyColumn {
    int Number = 0; //!< the column's number (its bit in the null mask)
    bool Ascending = true;
};

//! One real index of a table: the B-tree its logical indexes share.
struct TMdbStoredIndex {
    std::vector<TMdbStoredKeyColumn> Columns;
    std::uint32_t Root = 0;
    std::uint32_t UsageMap = 0; //!< row pointer of the usage map of the index's own pages
    std::uint8_t Flags = 0;
    bool Unique() const { return (Flags & 0x01) != 0; }
    bool IgnoreNulls() const { return (Flags & 0x02) != 0; }
    bool Required() const { return (Flags & 0x08) != 0; }
};

//! The parts of a Jet4 / ACE table definition that changing rows reads or keeps up to date.
struct TMdbDefinition {
    std::uint32_t RowCount = 0;
    std::uint32_t AutoNumber = 0; //!< the last autonumber handed out
    std::uint32_t RowColumns = 0; //!< columns a row records, counting deleted ones
    std::uint32_t VarColumns = 0;
    std::uint32_t OwnedMap = 0; //!< row pointer of the usage map of the table's pages
    std::vector<TMdbStoredIndex> Indexes;
    //! Per column entry: its number, type and (text) sort order as language << 8 | version.
    struct TColumn {
        int Number = 0;
        int Type = 0;
        std::uint32_t SortOrder = 0;
    };
    std::vector<TColumn> Columns;

    //! Reads the definition starting on tdefPage, across the pages it spans; throws EDbDamaged
    //! naming the table when it cannot be read.
    static TMdbDefinition Read(TMdbPageWriter& pages, std::uint32_t tdefPage,
                               const std::string& table);
    //! The row count and the last autonumber live on the first page at these offsets.
    static constexpr std::size_t RowCountOffset = 16;
    static constexpr std::size_t AutoNumberOffset = 20;
    //! The fixed part of a definition, its entries per real index and per column, and the
    //! definition of a real index that follows the column names.
    static constexpr std::size_t ColumnsStart = 63;
    static constexpr std::size_t RealIndexEntry = 12;
    static constexpr std::size_t ColumnEntry = 25;
    static constexpr std::size_t RealIndexDefinition = 52;
    //! Pages after the first carry the definition's bytes after a header of this size.
    static constexpr std::size_t ContinuationHeader = 8;
};

//! The bytes of the definition starting on first, joined across its chain of pages; the
//! pages themselves go to chain when it is given. Throws EDbDamaged naming the table when a
//! page of the chain is no definition page.
std::string MdbDefinitionBytes(TMdbPageWriter& pages, std::uint32_t first, const std::string& table,
                               std::vector<std::uint32_t>* chain = nullptr);

} // namespace tabulex
