#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

//! Small text routines shared by the value-formatting units, beside the general ones of
//! platform/Strings. ASCII case rules only: the catalogue, the dialect format texts and the
//! Boolean words are all ASCII where case matters.
namespace tabulex::formattext {

//! Blanks (space, tab, CR, LF, VT, FF) removed from both ends; other control characters kept.
std::string TrimWhiteSpace(std::string_view text);
bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);
bool EndsWith(std::string_view text, std::string_view suffix);
//! The first occurrence only.
std::string ReplaceFirst(std::string_view text, std::string_view part, std::string_view by);
//! The text before the first occurrence of the separator, or all of it.
std::string_view Before(std::string_view text, std::string_view separator);
//! The text after the first occurrence of the separator, or empty.
std::string_view After(std::string_view text, std::string_view separator);
//! Characters from..to counted from 1, both included, clipped to the text.
std::string_view Sub(std::string_view text, size_t from, size_t to);
bool IsDigits(std::string_view text);

//! The text cut at the first and then at the next occurrence of the separator: before the
//! first, between the two, after the second (missing pieces are empty).
struct TThreePieces {
    std::string First;
    std::string Second;
    std::string Third;
};
TThreePieces SplitThree(std::string_view text, char separator);
//! The words of the text separated by runs of white space.
std::vector<std::string> Words(std::string_view text);
//! The first occurrences of the part replaced in turn by the given texts.
std::string ReplaceInTurn(std::string_view text, char part, std::initializer_list<const char*> by);

} // namespace tabulex::formattext
