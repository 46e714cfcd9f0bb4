#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3_value;

namespace tabulex {

class TMdbFile;
class TMdbTable;
struct TMdbValue;

//! A hash index over one column of a table, built by one scan on first use, so that SQLite
//! can answer "column = value" (joins above all) without scanning the table again. Lookups
//! give a superset of the matching rows: values are keyed loosely (numbers by their value
//! whatever their storage class, text without regard to ASCII case or trailing blanks), and
//! SQLite checks each row it gets.
class TMdbHashIndex {
public:
    TMdbHashIndex(const std::shared_ptr<TMdbFile>& file,
                  const std::shared_ptr<const TMdbTable>& table, int column);

    //! Row ids (page << 8 | row) of the rows whose value may equal value, in table order.
    void Lookup(sqlite3_value* value, std::vector<std::uint32_t>& rowIds) const;
    std::size_t Size() const { return FEntries.size(); }

    //! The key hash of a value as SQLite holds it; exposed for tests.
    static std::uint64_t HashOf(sqlite3_value* value);

private:
    std::vector<std::pair<std::uint64_t, std::uint32_t>> FEntries; // sorted by hash
};

} // namespace tabulex
