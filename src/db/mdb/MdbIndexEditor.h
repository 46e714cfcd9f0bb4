#pragma once

#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace tabulex {

//! One index page of an existing file, its entries unpacked: the first entry of a page is
//! stored whole, the others without the prefix all entries of the page share; a bit mask
//! marks where each entry ends.
struct TMdbIndexPage {
    bool Leaf = true;
    std::vector<std::string> Entries; //!< key, row pointer and (on node pages) child page

    //! Unpacks a page; throws EDbError when it is no index page of the table at tdefPage.
    static TMdbIndexPage Decode(const TMdbPageBytes& bytes, std::uint32_t tdefPage,
                                std::uint32_t number);
    //! Packs the entries back into bytes, keeping the page's links and owner.
    void Encode(TMdbPageBytes& bytes) const;
    //! The page pointed to by a node entry, or the row pointer of a leaf entry.
    static std::uint32_t Pointer(const std::string& entry);
    //! The entry as the page above names it: a leaf entry whole, a node entry without the
    //! page it points to.
    std::string Named(const std::string& entry) const;
    //! The entry of a node page that leads towards entry: the first whose named entry is not
    //! below it, else the last. Throws EDbDamaged for a node without entries.
    std::size_t ChildFor(const std::string& entry, std::uint32_t number) const;
};

//! Changes the B-tree of one index of an existing file in place, through a page writer.
class TMdbIndexEditor {
public:
    TMdbIndexEditor(TMdbPageWriter& pages, std::uint32_t tdefPage, std::uint32_t root)
        : FPages(pages), FTdefPage(tdefPage), FRoot(root) {}

    //! Removes the entries of these rows (page << 8 | row) from every leaf. A page left
    //! without entries leaves its level (its neighbours are linked past it and its entry
    //! above removed); the root stays, as an empty leaf when nothing is left. Returns the
    //! number of entries removed.
    std::size_t RemoveRows(const std::unordered_set<std::uint32_t>& rows);
    //! Removes the entry of key for the row (page << 8 | row), descending the tree to the one
    //! leaf that holds it; the pages above take the leaf's new last entry where it changed.
    //! Returns false, changing nothing, where a descent cannot do it (no such entry, a leaf
    //! that would be left empty, a page of Access's own layout): RemoveRows then must.
    bool RemoveEntry(const std::string& key, std::uint32_t rowId);
    //! True when a leaf entry holds this key, whatever its row.
    bool Contains(const std::string& key);
    //! The rows (page << 8 | row) whose entries hold this key, in index order.
    std::vector<std::uint32_t> RowsWithKey(const std::string& key);
    //! Adds the entry of key for the row (page << 8 | row) in its place in key order. A page
    //! that overflows splits in two, its new half linked in beside it and named in the page
    //! above; the root keeps its page number, its entries moving down to two new pages.
    void Insert(const std::string& key, std::uint32_t rowId);

private:
    struct TInserted {
        std::string Last; // the page's last entry as the page above names it
        std::optional<std::pair<std::uint32_t, std::string>> Split; // a new right half
    };
    TInserted InsertBelow(std::uint32_t page, const std::string& entry, int depth);
    TInserted Store(std::uint32_t page, TMdbIndexPage& entries);
    std::uint32_t NewPage(const TMdbIndexPage& entries, std::uint32_t previous, std::uint32_t next);
    //! The leaf that holds entry, or would hold it.
    std::uint32_t LeafFor(const std::string& entry);
    //! Removes the rows' entries below page; last gets the page's last entry without its
    //! page pointer, empty when no entry is left.
    std::size_t Prune(std::uint32_t page, int depth, const std::unordered_set<std::uint32_t>& rows,
                      std::string& last);
    void Unlink(std::uint32_t page);
    void RenameUpwards(std::vector<std::pair<std::uint32_t, std::size_t>> path, std::string last,
                       std::uint32_t below);

    TMdbPageWriter& FPages;
    std::uint32_t FTdefPage;
    std::uint32_t FRoot;
};

} // namespace tabulex
