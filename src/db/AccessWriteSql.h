#pragma once

#include "db/mdb/MdbNewTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! One statement that changes an Access file, parsed from Access SQL.
struct TAccessWriteStatement {
    enum class TKind { CreateTable, CreateIndex, Insert, DropTable, DropIndex };
    TKind Kind = TKind::CreateTable;
    std::string Table;
    TMdbNewTable NewTable;                    //!< CreateTable
    TMdbNewIndex Index;                       //!< CreateIndex, DropIndex (its name)
    std::vector<std::string> Columns;         //!< Insert: the named columns, empty for all
    std::vector<std::vector<TMdbInput>> Rows; //!< Insert: one or more VALUES lists
};

//! True for the statements this layer writes itself: CREATE TABLE, CREATE [UNIQUE] INDEX,
//! INSERT INTO ... VALUES, DROP TABLE and DROP INDEX.
bool IsAccessWriteStatement(std::string_view sql);

//! Parses one such statement. Types follow Access SQL (TEXT(n), MEMO, BYTE, SHORT, LONG,
//! COUNTER, SINGLE, DOUBLE, CURRENCY, DECIMAL(p,s), DATETIME, YESNO, GUID, LONGBINARY and
//! their synonyms). Throws EDbSqlError naming the word it cannot read.
TAccessWriteStatement ParseAccessWrite(std::string_view sql);

} // namespace tabulex
