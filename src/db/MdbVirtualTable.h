#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

struct sqlite3;

namespace tabulex {

class TMdbFile;
class TMdbHashIndex;
class TMdbTable;

//! The SQLite module "access": one read-only virtual table per Access table, streaming rows
//! from a cursor. Equality constraints are served from hash indexes built on first use, so
//! joins scan each table once instead of once per outer row. One instance per SQLite
//! connection; it must outlive the connection's statements.
class TMdbVirtualTables {
public:
    static constexpr const char* ModuleName = "access";

    explicit TMdbVirtualTables(std::shared_ptr<TMdbFile> file);
    ~TMdbVirtualTables();

    //! Registers the module on a connection. Tables are then made with
    //! CREATE VIRTUAL TABLE temp."name" USING access(<catalog id>).
    void Register(sqlite3* db);

    TMdbFile& File() const { return *FFile; }
    const std::shared_ptr<TMdbFile>& SharedFile() const { return FFile; }
    //! The hash index of a column, built by one scan the first time it is asked for.
    const TMdbHashIndex& HashIndex(const std::shared_ptr<const TMdbTable>& table, int column);
    //! How many hash indexes were built (for tests).
    std::size_t HashIndexCount() const { return FIndexes.size(); }

private:
    std::shared_ptr<TMdbFile> FFile;
    std::map<std::pair<std::int32_t, int>, std::unique_ptr<TMdbHashIndex>> FIndexes;
};

} // namespace tabulex
