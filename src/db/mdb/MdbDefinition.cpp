/*
 * Reads the parts of a Jet4 or ACE table definition that row changes need. MdbDefinitionBytes
 * follows the definition's chain of pages and joins them into one byte string, and
 * TMdbDefinition::Read parses that string in order: the fixed part, one entry per column, the
 * column names (skipped), then one definition per real index. The column entries, the names and
 * the index definitions are each checked against the joined length, so a cut-short definition
 * throws EDbDamaged instead of reading past the bytes.
 */
#include "db/mdb/MdbDefinition.h"

#include "db/DbError.h"
#include "db/mdb/MdbValue.h"

#include <unordered_set>

namespace tabulex {

namespace {

// A real index names up to ten key columns.
constexpr int kKeyColumns = 10;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

std::string MdbDefinitionBytes(TMdbPageWriter& pages, std::uint32_t first, const std::string& table,
                               std::vector<std::uint32_t>* chain) {
    std::string bytes;
    std::unordered_set<std::uint32_t> seen;
    // A page number of 0 ends the chain, and the seen set stops a chain that loops back to a page
    // already read; when first is 0 the result is empty.
    for (std::uint32_t page = first; page != 0 && seen.insert(page).second;) {
        const TMdbPageBytes& data = pages.Read(page);
        if (data[0] != 0x02)
            throw EDbDamaged("The definition of the table " + Quoted(table) +
                             " cannot be read: page " + std::to_string(page) +
                             " is no definition page.");
        // The first page is kept whole so that the offsets used by Read count from the start of
        // that page; later pages drop their 8-byte header so the definition reads as one run.
        const std::size_t from = page == first ? 0 : TMdbDefinition::ContinuationHeader;
        bytes.append(reinterpret_cast<const char*>(data.data()) + from, kMdbPageSize - from);
        if (chain)
            chain->push_back(page);
        // The next page of the chain is named at offset 4 of each definition page.
        page = MdbU32(data.data() + 4);
    }
    return bytes;
}

TMdbDefinition TMdbDefinition::Read(TMdbPageWriter& pages, std::uint32_t tdefPage,
                                    const std::string& table) {
    const std::string bytes = MdbDefinitionBytes(pages, tdefPage, table);
    const auto* d = reinterpret_cast<const std::uint8_t*>(bytes.data());
    auto need = [&](std::size_t end) {
        if (end > bytes.size())
            throw EDbDamaged("The definition of the table " + Quoted(table) + " is damaged.");
    };
    TMdbDefinition definition;
    definition.RowCount = MdbU32(d + RowCountOffset);
    definition.AutoNumber = MdbU32(d + AutoNumberOffset);
    definition.RowColumns = MdbU16(d + 41);
    definition.VarColumns = MdbU16(d + 43);
    const std::uint32_t columns = MdbU16(d + 45);
    const std::uint32_t realIndexes = MdbU32(d + 51);
    definition.OwnedMap = MdbU32(d + 55);
    // Column entries follow the real-index entries; with 2 real indexes the first column entry
    // starts at 63 + 2 * 12 = 87.
    std::size_t at = ColumnsStart + RealIndexEntry * static_cast<std::size_t>(realIndexes);
    need(at + ColumnEntry * columns);
    for (std::uint32_t i = 0; i < columns; ++i, at += ColumnEntry) {
        TColumn column;
        column.Type = d[at];
        column.Number = MdbU16(d + at + 5);
        column.SortOrder = MdbU16(d + at + 11) << 8 | d[at + 14];
        definition.Columns.push_back(column);
    }
    // Each name is a 2-byte length followed by that many bytes; the names are skipped only to
    // reach the index definitions after them.
    for (std::uint32_t i = 0; i < columns; ++i) {
        need(at + 2);
        at += 2 + MdbU16(d + at);
    }
    for (std::uint32_t i = 0; i < realIndexes; ++i, at += RealIndexDefinition) {
        need(at + RealIndexDefinition);
        TMdbStoredIndex index;
        // Ten slots of 3 bytes each: a column number and an order byte; 0xFFFF marks an unused
        // slot, and an order byte of 0x01 means ascending.
        for (int k = 0; k < kKeyColumns; ++k) {
            const std::uint32_t number = MdbU16(d + at + 4 + 3 * k);
            if (number != 0xFFFF)
                index.Columns.push_back({static_cast<int>(number), d[at + 6 + 3 * k] == 0x01});
        }
        index.UsageMap = MdbU32(d + at + 34);
        index.Root = MdbU32(d + at + 38);
        index.Flags = d[at + 46];
        definition.Indexes.push_back(std::move(index));
    }
    return definition;
}

} // namespace tabulex
