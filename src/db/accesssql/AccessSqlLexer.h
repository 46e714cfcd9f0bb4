#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! One token of Access SQL.
struct TAccessSqlToken {
    enum TKind {
        Word,   //!< a bare identifier or keyword (may end with '$', as in Left$)
        Name,   //!< a [bracketed] or `quoted` name, Text without the brackets
        String, //!< a '…' or "…" literal, Text unescaped
        Number, //!< a numeric literal as written
        Date,   //!< a #…# literal, Text without the '#'
        Hex,    //!< a 0x… binary literal, Text the hex digits alone
        Guid,   //!< a {guid {…}} or {…} literal, Text the GUID with its braces
        Symbol, //!< an operator or punctuation: ( ) , . ! ; * / \ ^ + - & = < > <= >= <> ?
        End     //!< end of the text
    };
    TKind Kind = End;
    std::string Text;
    std::size_t Offset = 0; //!< byte offset in the statement, for messages

    //! A Word equal to keyword, ignoring ASCII case.
    bool Is(std::string_view keyword) const;
    //! A Symbol with exactly this text.
    bool IsSymbol(std::string_view symbol) const { return Kind == Symbol && Text == symbol; }
};

//! Splits Access SQL into tokens; comments (-- … and /* … */) and blanks are dropped.
//! Throws std::runtime_error for an unterminated string, name, date or comment.
std::vector<TAccessSqlToken> TokenizeAccessSql(std::string_view sql);

} // namespace tabulex
