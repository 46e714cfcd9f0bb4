#pragma once

#include "format/DateTime.h"
#include "format/Regex.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TDateLocaleTranslator;

//! The named building blocks of the catalogue's patterns; a group of a pattern that is no
//! block (such as "(19|20)" or an AM/PM word) is dbNone.
enum class TDateBlock {
    None,
    Year4,
    Year2,
    MonthD,
    MonthD2,
    MonthW,
    Day,
    Day2,
    Hour,
    Minute,
    Second,
    F1,
    F2,
    F3,
    F6,
    F7,
    F9
};

//! The regular-expression text of a block, e.g. "(\d{4})" for Year4.
std::string_view DateBlockText(TDateBlock block);
bool IsFractionBlock(TDateBlock block);

//! One catalogue entry: its format name, its pattern and the block of each capture group.
struct TDateFormatEntry {
    std::string Name;
    std::string Pattern;
    std::vector<TDateBlock> Groups;
    TRegex Regex;
};

//! The date and time pieces of a text read with a catalogue pattern, as the trimmed texts
//! captured (the month already a number); an empty text is a piece the pattern lacks.
struct TDateParts {
    std::string Year;
    std::string Month;
    std::string Day;
    std::string Hour;
    std::string Minute;
    std::string Second;
    std::string Fraction;
};

//! The fixed catalogue of 88 date and time forms, tried in order to detect a text's form.
class TDateFormatDetector {
public:
    static constexpr std::string_view CannotDetect = "Cannot Detect";

    //! The entries in detection order; compiled once per process.
    static const std::vector<TDateFormatEntry>& Catalogue();
    //! The entry of a format name, ignoring case; null for a name outside the catalogue.
    static const TDateFormatEntry* Find(std::string_view name);

    //! The name of the first entry that matches the text, or "Cannot Detect".
    std::string DetectDateFormat(std::string_view text) const;
    //! Whether the text, prepared as detection prepares it, matches the entry's pattern.
    static bool MatchesPrepared(std::string_view text, const TDateFormatEntry& entry);

    //! The pieces of a text that the entry's pattern matches (as written, not upper-cased);
    //! nothing when it does not match.
    static std::optional<TDateParts> ReadParts(std::string_view text, const TDateFormatEntry& entry,
                                               const TDateLocaleTranslator& translator);
};

} // namespace tabulex
