#pragma once

#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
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

private:
    //! Removes the rows' entries below page; last gets the page's last entry without its
    //! page pointer, empty when no entry is left.
    std::size_t Prune(std::uint32_t page, int depth, const std::unordered_set<std::uint32_t>& rows,
                      std::string& last);
    void Unlink(std::uint32_t page);

    TMdbPageWriter& FPages;
    std::uint32_t FTdefPage;
    std::uint32_t FRoot;
};

} // namespace tabulex
