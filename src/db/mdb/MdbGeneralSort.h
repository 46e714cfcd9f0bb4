#pragma once

#include <string>
#include <string_view>

namespace tabulex {

//! Appends the index key of a text in Access's General sort order (the one Jet4 and ACE12
//! files use by default, sort order 1033 version 0): letters compare without regard to case,
//! accents count only after the letters, apostrophes and hyphens only after that. utf16 is
//! the text as stored (UTF-16LE); at most the first 255 characters count. The key ends with
//! its terminator; a descending key is inverted. Returns false, appending nothing, when the
//! text holds a character outside Latin-1, whose place in the order this writer does not
//! know.
bool MdbGeneralSortKey(std::string_view utf16, bool ascending, std::string& out);

} // namespace tabulex
