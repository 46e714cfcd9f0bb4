#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tabulex {

//! The General sort orders whose index keys this program writes: the one of Jet4 and ACE12
//! (General Legacy in newer versions of Access) and the one of Access 2010 and later.
enum class TMdbTextOrder { General, General2010 };

//! The order of a text column's sort order value (its language id times 256 plus its
//! version); std::nullopt for an order whose keys cannot be written.
std::optional<TMdbTextOrder> MdbTextOrderOf(std::uint32_t sortOrder);

//! Appends the index key of a text in Access's General sort order (the one Jet4 and ACE12
//! files use by default, sort order 1033 version 0), with the weights read from Access-made
//! index keys: letters compare without regard to case, digits before letters. utf16 is the
//! text as stored (UTF-16LE); at most the first 255 characters count. The key ends with its
//! terminator; a descending key is inverted. Returns false, appending nothing, when the text
//! holds a character whose weight is not known (the writer then leaves the index out).
bool MdbGeneralSortKey(std::string_view utf16, bool ascending, std::string& out);

//! The same for the General order of Access 2010 and later (sort order 1033 version 1), with
//! its weights for the ASCII letters, digits, blanks and punctuation; a text with any other
//! character returns false.
bool MdbGeneral2010SortKey(std::string_view utf16, bool ascending, std::string& out);

//! Ends a text key begun at start: a descending key is inverted (its end included), then the
//! terminator follows.
void MdbEndTextKey(std::string& out, std::size_t start, bool ascending);

//! The key of a text in either order.
bool MdbTextSortKey(TMdbTextOrder order, std::string_view utf16, bool ascending, std::string& out);

//! The key of a UTF-8 text in the General sort order, for the SQL engine's comparisons: two
//! texts compare as their keys do byte by byte, and texts that compare equal have equal keys
//! (so a hash of the key finds every equal text). Characters of known weight weigh as in an
//! index key; an accented letter otherwise weighs as its letter, its accent counting after
//! the letters; any other character by ICU's root collation, placed after the known
//! character that collation puts right before it. Letter case never counts.
void GeneralOrderKey(std::string_view utf8, std::string& out);

//! -1, 0 or 1 as a comes before, with or after b in the General sort order (UTF-8 texts).
int CompareGeneralOrder(std::string_view a, std::string_view b);

} // namespace tabulex
