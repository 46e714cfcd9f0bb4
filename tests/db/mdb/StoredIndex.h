#pragma once

// The entries of the indexes an Access file holds, read from its pages with no code of the
// reader under test: the keys Access itself wrote, in the order it keeps them.

#include "db/mdb/MdbFile.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tabulex::dbtest {

//! One real index of a table and its leaf entries in stored order.
struct TStoredIndex {
    std::vector<int> Columns;     //!< column numbers (as in the null mask)
    std::vector<bool> Descending; //!< one per column
    std::vector<int> Types;       //!< the column types, one per column
    //! One per column: a text column's sort order, its language id times 256 plus its version
    //! (0x40900 is the General order of Jet4 and ACE, General Legacy in newer versions).
    std::vector<std::uint32_t> SortOrders;
    std::vector<std::string> Keys;
    std::vector<std::uint32_t> RowIds; //!< page << 8 | row, one per key
};

namespace stored {

inline std::uint32_t U16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint32_t Big(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | p[i];
    return value;
}

inline std::vector<std::uint8_t> Page(const TMdbFile& file, std::uint32_t page) {
    std::vector<std::uint8_t> buffer;
    const std::uint8_t* data = file.ReadPage(page, buffer);
    if (!data)
        return {};
    return std::vector<std::uint8_t>(data, data + file.PageSize());
}

// The entries of an index page (Jet4 and ACE layout): a bitmap from 0x1B marks where each
// entry ends, entries start at 0x1E0, and every entry after the first lacks the prefix the
// page's entries share (its length at 24).
inline std::vector<std::string> PageEntries(const std::vector<std::uint8_t>& page) {
    constexpr std::size_t kBitmap = 0x1B;
    constexpr std::size_t kFirst = 0x1E0;
    const std::size_t prefixLength = U16(&page[24]);
    std::vector<std::string> entries;
    std::size_t start = kFirst;
    for (std::size_t bit = 0; bit < (kFirst - kBitmap) * 8 && kFirst + bit < page.size(); ++bit) {
        if (!(page[kBitmap + bit / 8] >> (bit % 8) & 1))
            continue;
        std::string entry(reinterpret_cast<const char*>(&page[start]), kFirst + bit - start);
        if (!entries.empty())
            entry.insert(0, entries.front().substr(0, prefixLength));
        entries.push_back(std::move(entry));
        start = kFirst + bit;
    }
    return entries;
}

// Leaf entries from the index's root page: down the first entries to the leftmost leaf,
// then along the leaves' next-page links.
inline void ReadLeaves(const TMdbFile& file, std::uint32_t root, TStoredIndex& index) {
    std::uint32_t pageNumber = root;
    std::vector<std::uint8_t> page = Page(file, pageNumber);
    for (int depth = 0; !page.empty() && page[0] == 0x03 && depth < 16; ++depth) {
        const auto entries = PageEntries(page);
        if (entries.empty())
            return;
        pageNumber = Big(reinterpret_cast<const std::uint8_t*>(entries.front().data()) +
                             entries.front().size() - 4,
                         4);
        page = Page(file, pageNumber);
    }
    std::set<std::uint32_t> seen;
    while (!page.empty() && page[0] == 0x04 && seen.insert(pageNumber).second) {
        for (const std::string& entry : PageEntries(page)) {
            const auto* tail = reinterpret_cast<const std::uint8_t*>(entry.data()) + entry.size();
            index.Keys.push_back(entry.substr(0, entry.size() - 4));
            index.RowIds.push_back(Big(tail - 4, 3) << 8 | tail[-1]);
        }
        pageNumber = U32(&page[16]);
        if (pageNumber == 0)
            break;
        page = Page(file, pageNumber);
    }
}

} // namespace stored

//! The real indexes of the table whose definition starts on defPage (Jet4 and ACE only).
inline std::vector<TStoredIndex> StoredIndexes(const TMdbFile& file, std::uint32_t defPage) {
    using namespace stored;
    // The definition may go on over further pages, each linked from the one before (at 4);
    // their contents follow on after the first 8 bytes.
    std::vector<std::uint8_t> def = Page(file, defPage);
    std::set<std::uint32_t> seen{defPage};
    for (std::uint32_t next = def.empty() ? 0 : U32(&def[4]); next && seen.insert(next).second;) {
        const auto more = Page(file, next);
        if (more.empty())
            break;
        def.insert(def.end(), more.begin() + 8, more.end());
        next = U32(&more[4]);
    }
    if (def.size() < 63)
        return {};
    const std::uint32_t columns = U16(&def[45]);
    const std::uint32_t realIndexes = U32(&def[51]);
    // Column entries: type at 0, number at 5, a text's sort order at 11 (version at 14).
    std::map<std::uint32_t, std::pair<int, std::uint32_t>> columnInfo;
    for (std::uint32_t c = 0; c < columns; ++c) {
        const std::size_t entry = 63 + realIndexes * 12 + c * 25;
        if (entry + 25 > def.size())
            return {};
        columnInfo[U16(&def[entry + 5])] = {def[entry],
                                            U16(&def[entry + 11]) << 8 | def[entry + 14]};
    }
    std::size_t at = 63 + realIndexes * 12 + columns * 25;
    for (std::uint32_t c = 0; c < columns && at + 2 <= def.size(); ++c)
        at += 2 + U16(&def[at]);
    std::vector<TStoredIndex> indexes;
    for (std::uint32_t i = 0; i < realIndexes && at + 52 <= def.size(); ++i, at += 52) {
        TStoredIndex index;
        for (int k = 0; k < 10; ++k) {
            const std::uint32_t number = U16(&def[at + 4 + k * 3]);
            if (number == 0xFFFF)
                continue;
            index.Columns.push_back(static_cast<int>(number));
            index.Descending.push_back(def[at + 6 + k * 3] != 0x01);
            index.Types.push_back(columnInfo[number].first);
            index.SortOrders.push_back(columnInfo[number].second);
        }
        ReadLeaves(file, U32(&def[at + 38]), index);
        indexes.push_back(std::move(index));
    }
    return indexes;
}

} // namespace tabulex::dbtest
