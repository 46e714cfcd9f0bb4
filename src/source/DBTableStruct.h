#pragma once

#include "source/TableStruct.h"

#include <string>

namespace tabulex {

class TDBObjectFactory;

//! A table structure filled from the database: field names and types of a statement's
//! result, and the database type texts of a table's columns.
class TDBTableStruct : public TTableStruct {
public:
    explicit TDBTableStruct(TDBObjectFactory& factory) : FFactory(factory) {}

    //! The result columns of sql, in order, with their field types.
    void FetchFieldNamesAndTypes(const std::string& sql);
    //! Column types from the dictionary, then names and field types of the table.
    void FillStruct();

private:
    TDBObjectFactory& FFactory;
};

} // namespace tabulex
