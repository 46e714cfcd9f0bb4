#pragma once

#include <string>

namespace tabulex {

//! The value of a "dy mon dd hh24:mi:ss TZR yyyy" date without its zone: "Wed jan 15
//! 10:30:00 +0000 2020" gives "Wed jan 15 10:30:00 2020". The zone stands before the year, so
//! the zone removal that looks at the end of a value would take the year for a zone.
std::string RemoveZoneBeforeYear(const std::string& value);

//! The catalogue format whose zone stands before the year.
inline constexpr const char* kZoneBeforeYear = "dy mon dd hh24:mi:ss TZR yyyy";

//! The Excel catalogue names in a format text, in any letter case, as the patterns of the
//! values their conversion gives: "Excel DateTime" as "YYYY-MM-DD HH24:MI:SS", "Excel Date"
//! as "YYYY-MM-DD", "Excel Time" as "HH24:MI:SS".
std::string ReplaceExcelFormatNames(const std::string& format);

} // namespace tabulex
