#pragma once

struct sqlite3;

namespace tabulex {

//! Registers the operators (+, -, Mod, \, ^), the numeric and conversion functions (Round,
//! CLng, CStr, CDate, IsNumeric, ...) and the aggregates First, Last, StDev, StDevP, Var, VarP.
void RegisterAccessNumberFunctions(sqlite3* db);

} // namespace tabulex
