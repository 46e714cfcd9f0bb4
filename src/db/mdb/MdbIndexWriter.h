#pragma once

#include "db/mdb/MdbNewTable.h"
#include "db/mdb/MdbPageFile.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tabulex {

//! One column of an index being written.
struct TMdbIndexColumn {
    std::size_t Column = 0; //!< position in the table
    TMdbColumnType Type = TMdbColumnType::Long;
    bool Ascending = true;
};

//! A value as the row stores it: fixed-size types in their little-endian bytes, Text and Memo
//! in UTF-16LE, Binary raw, Yes/No as "\1" or "\0"; std::nullopt for NULL.
using TMdbStored = std::optional<std::string>;

//! Appends the index key of one column's value: a flag that puts NULLs first, then bytes
//! that sort as Access sorts the type (ace: the ACE12 order of Decimal values). Returns false,
//! appending nothing, for a value whose key this writer cannot make (text with characters
//! beyond Latin-1); throws EDbError for a column type that cannot be indexed.
bool MdbAppendIndexKey(const TMdbIndexColumn& column, bool ace, const TMdbStored& value,
                       std::string& out);

//! The entries of one index, gathered while rows are written and laid out at the end as a
//! B-tree of index pages: leaf pages holding every entry in key order, node pages above them
//! holding the last entry of each page below, up to a single root page.
class TMdbIndexWriter {
public:
    //! Adds the entry of the row at rowPointer (page and row as MdbRowPointer gives them);
    //! an exempt entry (its key has a NULL) may repeat another in a unique index.
    void Add(std::string_view key, std::uint32_t rowPointer, bool exempt = false);
    //! Calls visit with the key of every entry that is not exempt.
    template <class F>
    void ForEachKey(F visit) const {
        for (const auto& entry : FEntries)
            if (!(entry.Length & kExempt))
                visit(Key(entry));
    }
    //! Sorts the entries into index order; true when two entries that are not exempt share
    //! their key.
    bool SortAndFindRepeat();
    //! Drops every entry; the index will not be written.
    void Clear();
    std::size_t Size() const { return FEntries.size(); }
    //! Writes the pages (owned by the table at tdefPage), adds their numbers to pages and
    //! returns the root page, after SortAndFindRepeat. An index without entries has an empty
    //! leaf page as its root.
    std::uint32_t Write(TMdbPageFile& file, std::uint32_t tdefPage,
                        std::vector<std::uint32_t>& pages);
    //! The number of distinct keys, known after Write.
    std::uint32_t DistinctKeys() const { return FDistinct; }

private:
    struct TEntry {
        std::uint32_t Offset;
        std::uint32_t Length;
        std::uint32_t Row;
    };
    static constexpr std::uint32_t kExempt = 0x80000000u; // flag in TEntry::Length
    std::string_view Key(const TEntry& entry) const {
        return std::string_view(FKeys).substr(entry.Offset, entry.Length & ~kExempt);
    }
    std::string FKeys; // every key, one after the other
    std::vector<TEntry> FEntries;
    std::uint32_t FDistinct = 0;
};

} // namespace tabulex
