#pragma once

#include "db/mdb/MdbPageWriter.h"

#include <cstdint>
#include <vector>

namespace tabulex {

//! The row pointer of the file's map of free pages (page 1, row 0): a set bit marks a free
//! page.
constexpr std::uint32_t kMdbGlobalMap = 1 << 8;

//! A usage map of an existing file: a row (named by its row pointer) whose bits mark pages,
//! either inline (a first page, then one bit per page from it) or by reference (the numbers
//! of map pages, each holding the bits of a fixed run of pages).
class TMdbUsageMap {
public:
    TMdbUsageMap(TMdbPageWriter& pages, std::uint32_t rowPointer)
        : FPages(pages), FRow(rowPointer) {}

    //! The pages whose bit is set, in page order.
    std::vector<std::uint32_t> Pages();
    //! Sets or clears the bit of a page. An inline map that does not reach the page becomes a
    //! reference map; a reference map gets a new map page where one is missing. Returns false,
    //! changing nothing, when even so the map cannot reach the page.
    bool Mark(std::uint32_t page, bool on);

private:
    struct TRow {
        std::uint32_t Page = 0;
        std::uint32_t Start = 0; // offset of the row on its page
        std::uint32_t End = 0;
    };
    TRow Locate();
    bool ToReference(const TRow& row);

    TMdbPageWriter& FPages;
    std::uint32_t FRow;
};

} // namespace tabulex
