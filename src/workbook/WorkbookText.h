#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tabulex {

//! UTF-16 form of UTF-8 text; invalid bytes become U+FFFD.
std::u16string WorkbookUtf16(std::string_view utf8);
//! Appends the UTF-16 form of utf8 to out.
void AppendWorkbookUtf16(std::string_view utf8, std::u16string& out);
//! UTF-8 form of UTF-16 text; unpaired surrogates become U+FFFD.
std::string WorkbookUtf8(std::u16string_view utf16);
//! The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string ValidWorkbookUtf8(std::string_view utf8);
//! Length in UTF-16 code units, the unit of Excel's text limits.
std::size_t WorkbookTextLength(std::string_view utf8);
//! The first units UTF-16 code units of utf8, never splitting a character.
std::string CutWorkbookText(std::string_view utf8, std::size_t units);
//! Equal without regard to letter case, as Excel compares sheet names.
bool SameSheetName(std::string_view a, std::string_view b);
//! A sheet name Excel accepts: the characters : \ / ? * [ ] and control characters become
//! "_", and so does an apostrophe at either end.
std::string CleanSheetName(std::string_view name);
//! Column letters of a 0-based column index: 0 gives "A", 26 gives "AA".
std::string ColumnLetters(int column);
//! The shortest text that reads back as exactly value, with "." as decimal separator.
std::string ShortestNumberText(double value);

} // namespace tabulex
