// Overwrites whole data pages of real Access files and checks the rule for damaged files:
// every table reads exactly as the undamaged file, or its reading reports the damage. A
// table that reads without error but with fewer rows or other values is a bug.
//
// Input: one byte choosing the file, then groups of a page number (two bytes, taken modulo the
// data pages of the file) and a fill byte. Fill bytes 2 to 5 would make the page a valid
// page of another kind (an index or a map no longer in use), which no reader can tell from
// the real thing; they are moved to 6 to 9. Every other fill breaks a structure the reader
// checks: a type byte above 5 or 0 is no page of the file, type 1 names an owner that is no
// table, and a table's rows are found only through pages of type 1 it owns. So a table that
// reads without an error must read exactly as before, including the values of its complex
// columns, which live in hidden tables (seed "complex-values-page": a damaged page of those
// values once left the column empty without an error), and a table whose map of pages lies
// on a damaged page fails (seed "usage-map-page": such a table once read as empty), as does
// a long value whose page lost its "LVAL" tag (seed "long-value-page": a page of 0x01 bytes
// once read as rows of the value).
#include "db/DbError.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTableDump.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

using TDump = std::map<std::string, std::string>;

struct TOriginal {
    std::string Bytes;
    std::size_t PageSize = 4096;
    std::vector<std::size_t> DataPages;
    TDump Dump;
};

const std::vector<TOriginal>& Originals() {
    static const std::vector<TOriginal> originals = [] {
        std::vector<TOriginal> list;
        const char* dir = std::getenv("TABULEX_FIXTURES");
        const std::string base = dir && *dir ? dir : TABULEX_FIXTURES_DIR;
        for (const char* name : {"V1997/test.mdb", "V2003/numeric.mdb", "V2007/test.accdb",
                                 "V2016/longtext.accdb", "V2010/complex.accdb"}) {
            std::ifstream in(base + "/" + name, std::ios::binary);
            TOriginal original;
            original.Bytes.assign(std::istreambuf_iterator<char>(in), {});
            if (original.Bytes.size() < 4096)
                continue;
            original.PageSize = original.Bytes[0x14] == 0 ? 2048 : 4096;
            for (std::size_t p = 1; (p + 1) * original.PageSize <= original.Bytes.size(); ++p)
                if (original.Bytes[p * original.PageSize] == 0x01)
                    original.DataPages.push_back(p);
            original.Dump = tabulex::test::DumpUserTables(
                tabulex::TMdbFile::OpenImage(original.Bytes, name, {}));
            list.push_back(std::move(original));
        }
        if (list.empty()) {
            std::fprintf(stderr, "fuzz_mdb_pages: no fixtures under %s\n", base.c_str());
            std::abort();
        }
        return list;
    }();
    return originals;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<TOriginal>& originals = Originals();
    if (size < 4)
        return 0;
    const TOriginal& original = originals[data[0] % originals.size()];
    if (original.DataPages.empty())
        return 0;
    std::string bytes = original.Bytes;
    for (std::size_t i = 1; i + 3 <= size && i < 1 + 3 * 8; i += 3) {
        const std::size_t page =
            original.DataPages[(data[i] | (data[i + 1] << 8)) % original.DataPages.size()];
        std::uint8_t fill = data[i + 2];
        if (fill >= 2 && fill <= 5)
            fill += 4;
        bytes.replace(page * original.PageSize, original.PageSize, original.PageSize,
                      static_cast<char>(fill));
    }
    TDump after;
    try {
        after = tabulex::test::DumpUserTables(tabulex::TMdbFile::OpenImage(bytes, "fuzz.mdb", {}));
    } catch (const tabulex::EDbError&) {
        return 0; // the catalog itself was hit: the file does not open
    }
    for (const auto& [table, text] : original.Dump) {
        const auto found = after.find(table);
        if (found != after.end() &&
            (found->second == text || tabulex::test::IsDamagedTable(found->second)))
            continue;
        std::fprintf(stderr, "table \"%s\" read without error but differs from the original\n",
                     table.c_str());
        std::abort();
    }
    return 0;
}
