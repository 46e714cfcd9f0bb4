#pragma once

#include <span>
#include <string_view>

struct sqlite3_context;
struct sqlite3_value;

namespace tabulex {

//! One Access function: how the translator writes its call, and the SQLite function that
//! carries it out. Each implementation file lists its own rows; nothing else names them.
struct TAccessSqlFunction {
    using TStep = void (*)(sqlite3_context*, int, sqlite3_value**);
    using TFinal = void (*)(sqlite3_context*);
    enum TKind {
        Scalar,    //!< a registered SQLite function named SqlName
        Aggregate, //!< an SQLite or registered aggregate named SqlName
        Special    //!< rewritten into SQL by the translator (IIf, Nz, Switch, Choose, IsNull)
    };
    //! the name as Access documents it; empty for the translator's own helpers (operators)
    std::string_view AccessName;
    std::string_view SqlName; //!< the SQLite function called
    TKind Kind = Scalar;
    int MinArgs = 0;
    int MaxArgs = 0;        //!< -1: any number
    TStep Fn = nullptr;     //!< the scalar function or the aggregate's step; none: SQLite's own
    TFinal Final = nullptr; //!< the aggregate's last step
    bool Volatile = false;  //!< gives another value at each call (Now, Date, Time)
};

//! Every row: the translator's own, then the text, number, date and Format functions.
std::span<const TAccessSqlFunction> AccessSqlFunctions();

//! The Access function of that name (ignoring case and a trailing '$'), or nullptr.
const TAccessSqlFunction* FindAccessSqlFunction(std::string_view name);

} // namespace tabulex
