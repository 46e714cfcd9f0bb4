#pragma once

#include "db/mdb/SavedQuery.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TMdbFile;

//! Object types of the catalog (MSysObjects.Type, masked with 0x7F).
enum TMdbObjectType : int {
    motTable = 1,
    motLinkedOdbc = 4,
    motQuery = 5,
    motLinkedTable = 6,
    motRelationship = 8,
};

//! One row of the catalog table MSysObjects.
struct TMdbObject {
    std::int32_t Id = 0;
    std::int32_t ParentId = 0;
    std::string Name;
    int Type = 0;
    std::uint32_t Flags = 0;
    std::string LvProp; //!< the raw properties blob (tables only)

    bool IsTable() const { return Type == motTable; }
    bool IsQuery() const { return Type == motQuery; }
    //! System tables: flagged so by Jet, named MSys..., or hidden value tables of
    //! complex columns (f_<GUID>_<column>).
    bool IsSystem() const;
    //! Temporary tables Access leaves behind (~TMP...).
    bool IsTemporary() const;
    bool IsUserTable() const { return IsTable() && !IsSystem() && !IsTemporary(); }
};

//! The catalog, read by walking MSysObjects row by row with this layer's own cursor and
//! matching type and name (libmdb's name lookup ignores the type).
class TMdbCatalog {
public:
    static TMdbCatalog Read(TMdbFile& file);

    const std::vector<TMdbObject>& Objects() const { return FObjects; }
    //! A table object (user or system) by name, compared without regard to ASCII case.
    const TMdbObject* FindTable(std::string_view name) const;
    const TMdbObject* FindById(std::int32_t id) const;
    //! User tables in catalog order (no system and no ~TMP tables).
    std::vector<std::string> UserTables() const;
    //! Temporary ~TMP tables, which are not listed as user tables.
    std::vector<std::string> TemporaryTables() const;

private:
    std::vector<TMdbObject> FObjects;
};

//! The MSysQueries rows of every saved query, by the query's object id. Empty when the
//! table is missing.
std::map<std::int32_t, std::vector<TQueryDefRow>> ReadQueryDefRows(TMdbFile& file);

//! One row of MSysComplexColumns: which hidden flat table holds a complex column's values.
struct TMdbComplexColumnRef {
    std::string ColumnName;
    std::int32_t ConceptualTableId = 0; //!< the table that shows the column
    std::int32_t FlatTableId = 0;       //!< the hidden table with the values
};
std::vector<TMdbComplexColumnRef> ReadComplexColumns(TMdbFile& file);

} // namespace tabulex
