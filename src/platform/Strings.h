#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

//! ASCII letters folded to lower case; other bytes (UTF-8 included) unchanged.
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
//! Equal without regard to ASCII letter case.
bool SameText(std::string_view a, std::string_view b);
bool ContainsText(std::string_view text, std::string_view part);
bool StartsWithText(std::string_view text, std::string_view prefix);
//! Position of part in text without regard to ASCII letter case, or npos.
std::size_t FindText(std::string_view text, std::string_view part, std::size_t from = 0);

//! Blanks and control characters removed from both ends, as Delphi's Trim does.
std::string_view Trim(std::string_view text);
std::vector<std::string> Split(std::string_view text, std::string_view separator);
std::string Join(const std::vector<std::string>& parts, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
//! Replaces every occurrence of from, found without regard to letter case.
std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to);

//! Control characters written as "\xHH" (tab, CR and LF kept with keepLayout), so that a
//! name cannot hide part of itself or drive the terminal that shows it.
std::string EscapeControls(std::string_view text, bool keepLayout = true);

//! Splits a comma-delimited list: items end at commas and at blanks outside double quotes;
//! a quoted item keeps its blanks and commas, and "" inside quotes stands for one quote.
std::vector<std::string> SplitCommaText(std::string_view text);
//! The reverse: an item holding a blank, comma or double quote is written in double quotes.
std::string JoinCommaText(const std::vector<std::string>& items);

//! An ordered list of name=value pairs whose names match without regard to letter case,
//! like the string lists that option objects and table structures keep.
class TNameValueList {
public:
    using Entry = std::pair<std::string, std::string>;

    //! The value of name, or an empty text when the name is missing.
    const std::string& Value(std::string_view name) const;
    bool Contains(std::string_view name) const;
    //! Sets the value of name, appending the name when it is new.
    void Set(std::string_view name, std::string_view value);
    void Remove(std::string_view name);
    void Clear() { FEntries.clear(); }
    bool Empty() const { return FEntries.empty(); }
    std::size_t Size() const { return FEntries.size(); }
    const std::vector<Entry>& Entries() const { return FEntries; }
    bool operator==(const TNameValueList& other) const { return FEntries == other.FEntries; }

private:
    std::vector<Entry> FEntries;
};

} // namespace tabulex
