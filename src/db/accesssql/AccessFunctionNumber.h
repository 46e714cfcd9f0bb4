#pragma once

#include <span>

namespace tabulex {

struct TAccessSqlFunction;

//! The operators (+, -, Mod, \, ^), the numeric and conversion functions (Round, CLng, CStr,
//! CDate, IsNumeric, ...) and the aggregates First, Last, StDev, StDevP, Var, VarP.
std::span<const TAccessSqlFunction> AccessNumberFunctions();

} // namespace tabulex
