#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Splits a script into statements at semicolons outside quotes ('...', "..."), brackets
//! ([...], `...`), date literals (#...#) and comments (-- to the end of the line, /* */).
//! Statements are trimmed; empty ones and ones holding only comments are dropped.
std::vector<std::string> SplitSqlStatements(std::string_view script);

//! The first word of a statement in upper case, after blanks, comments and opening
//! parentheses: "SELECT", "INSERT", ...; empty when there is none.
std::string FirstSqlKeyword(std::string_view statement);

//! The statement kind that would change the database, e.g. "INSERT" or "SELECT ... INTO";
//! empty for statements that only read.
std::string ChangingStatementKind(std::string_view statement);

//! A statement of the form SELECT [TOP n] * | col, ... FROM table [WHERE 1=0] [;], which can
//! be served straight from a table without SQL.
struct TDbSimpleSelect {
    bool Valid = false;
    std::string Table;
    bool AllColumns = false;
    std::vector<std::string> Columns;
    std::int64_t Top = -1; //!< -1 without TOP
    bool NoRows = false;   //!< WHERE 1=0
};
TDbSimpleSelect ParseSimpleSelect(std::string_view statement);

//! A statement of the form DELETE [*|t.*] FROM table [[AS] alias] [WHERE ...].
struct TDbDelete {
    bool Valid = false;
    std::string Table;   //!< the table's name, without quotes
    std::string From;    //!< the text after FROM: the table, its alias and the WHERE clause
    std::string Problem; //!< why it cannot run here; empty when it can
};
TDbDelete ParseDelete(std::string_view statement);

} // namespace tabulex
