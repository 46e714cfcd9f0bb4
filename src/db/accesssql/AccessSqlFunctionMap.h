#pragma once

#include <string_view>

namespace tabulex {

//! How the translator writes a call of one Access function.
struct TAccessSqlFunction {
    enum TKind {
        Scalar,    //!< a registered SQLite function named SqlName
        Aggregate, //!< an SQLite or registered aggregate named SqlName
        Special    //!< rewritten into SQL by the translator (IIf, Nz, Switch, Choose, IsNull)
    };
    std::string_view AccessName; //!< the name as Access documents it
    std::string_view SqlName;    //!< the SQLite function called
    TKind Kind = Scalar;
    int MinArgs = 0;
    int MaxArgs = 0; //!< -1: any number
};

//! The Access function of that name (ignoring case and a trailing '$'), or nullptr.
const TAccessSqlFunction* FindAccessSqlFunction(std::string_view name);

} // namespace tabulex
