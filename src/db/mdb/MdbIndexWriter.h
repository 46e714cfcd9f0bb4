#pragma once

#include "db/mdb/MdbGeneralSort.h"
#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageFile.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! One column of an index being written.
struct TMdbIndexColumn {
    std::size_t Column = 0; //!< position in the table
    TMdbColumnType Type = TMdbColumnType::Long;
    bool Ascending = true;
    TMdbTextOrder TextOrder = TMdbTextOrder::General; //!< how a text column keys its values
};

//! A value as the row stores it: fixed-size types in their little-endian bytes, Text and Memo
//! in UTF-16LE, Binary raw, Yes/No as "\1" or "\0"; std::nullopt for NULL.
using TMdbStored = std::optional<std::string>;

//! Appends the index key of one column's value: a flag that puts NULLs first, then bytes
//! that sort as Access sorts the type (ace: the ACE12 order of Decimal values). Returns false,
//! appending nothing, for a value whose key this writer cannot make (text with a character
//! of unknown weight); throws EDbError for a column type that cannot be indexed.
bool MdbAppendIndexKey(const TMdbIndexColumn& column, bool ace,
                       std::optional<std::string_view> value, std::string& out);

//! The entries of one index, gathered while rows are written and laid out at the end as a
//! B-tree of index pages: leaf pages holding every entry in key order, node pages above them
//! holding the last entry of each page below, up to a single root page. Entries wait in
//! memory up to a bound; beyond it they go, sorted, to a temporary file in runs that are
//! merged at the end, so memory stays flat however many rows the table has.
class TMdbIndexWriter {
public:
    TMdbIndexWriter();
    ~TMdbIndexWriter();
    TMdbIndexWriter(TMdbIndexWriter&& other) noexcept;
    TMdbIndexWriter& operator=(TMdbIndexWriter&&) = delete;

    //! Adds the entry of the row at rowPointer (page and row as MdbRowPointer gives them);
    //! an exempt entry (its key has a NULL) may repeat another in a unique index.
    void Add(std::string_view key, std::uint32_t rowPointer, bool exempt = false);
    //! Calls visit(key, rowPointer, exempt) for every entry in index order: by key bytes,
    //! unsigned, then by row.
    void ForEachSorted(const std::function<void(std::string_view, std::uint32_t, bool)>& visit);
    //! Drops every entry; the index will not be written.
    void Clear();
    //! Writes the pages (owned by the table at tdefPage), adds their numbers to pages and
    //! returns the root page; repeated tells whether two entries that are not exempt share
    //! their key. An index without entries has an empty leaf page as its root.
    std::uint32_t Write(TMdbPageSink& file, std::uint32_t tdefPage,
                        std::vector<std::uint32_t>& pages, bool& repeated);
    //! The number of distinct keys, known after Write.
    std::uint32_t DistinctKeys() const { return FDistinct; }
    //! Entries held in memory before a run goes to the temporary file, in bytes (tests make
    //! it small to exercise the runs).
    static inline std::size_t MemoryBound = 16u << 20;

private:
    struct TEntry {
        std::uint64_t Prefix; // the first eight key bytes, big-endian: most comparisons end here
        std::uint32_t Offset;
        std::uint32_t Length;
        std::uint32_t Row;
    };
    struct TRun {
        std::uint64_t Offset;
        std::uint64_t End;
    };
    static constexpr std::uint32_t kExempt = 0x80000000u; // flag in TEntry::Length
    std::string_view Key(const TEntry& entry) const {
        return std::string_view(FKeys).substr(entry.Offset, entry.Length & ~kExempt);
    }
    void SortMemory();
    void Spill();
    std::string FKeys; // the keys in memory, one after the other
    std::vector<TEntry> FEntries;
    std::FILE* FSpill = nullptr;
    std::uint64_t FSpilled = 0;
    std::vector<TRun> FRuns;
    std::uint32_t FDistinct = 0;
};

} // namespace tabulex
