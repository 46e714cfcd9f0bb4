#pragma once

#include "format/DateFormatDetector.h"
#include "format/DateFormatParser.h"
#include "format/DateLocaleTranslator.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tabulex {

//! How the values of one field are read as dates: with one catalogue format, by detecting
//! the format of each value anew, or not at all.
struct TJsonDateFormat {
    const TDateFormatEntry* Entry = nullptr;
    bool PerValue = false;

    bool IsDate() const { return Entry || PerValue; }
};

//! Rewrites the date values of the JSON writer as ISO 8601 time stamps,
//! "2020-03-03T14:05:09.000". The time is taken as written, with no time-zone conversion:
//! a value without a zone stays a local time and gets no zone; "Z" follows only for the
//! formats that say UTC (those ending in "Z", and "UTC"), and the offset of a value written
//! with one (the "TZR" formats) follows as "+hh:mm". Fractions of more than three digits are
//! kept whole. A value that is empty, or that its format does not match, has no time stamp.
class TJsonDateReader {
public:
    //! Reads with the plain date parser: the structures of file destinations carry no
    //! database type, so their date formats are catalogue names.
    TJsonDateReader();
    ~TJsonDateReader();

    //! The reading of a column map date format: none for an empty format, "Not A Date" and
    //! a name that is neither a catalogue format nor a dialect form of one (such values are
    //! written as they are); per value for "Auto Detect" and "detect per record".
    TJsonDateFormat Resolve(std::string_view format) const;
    //! The time stamp of a value, or nothing when it is empty or does not match. A value that
    //! matches but is no real date or time (2020-02-30, 25:00:00) throws, naming the value.
    std::optional<std::string> IsoText(std::string_view value, const TJsonDateFormat& format);
    //! The time stamp of a value the database gave as a date of the type (in the reader's
    //! regional form, a timestamp with its fraction of a second): never guessed by a format.
    //! Nothing for an empty value; throws, naming the value, for one that is no date.
    std::optional<std::string> KnownIsoText(std::string_view value, TFieldType type);
    TDateFormatParser& Parser() { return *FParser; }

private:
    std::optional<std::string> Read(std::string_view value, const TDateFormatEntry* entry,
                                    int depth);

    std::unique_ptr<TDateFormatParser> FParser;
    TDateFormatDetector FDetector;
    TDateLocaleTranslator FTranslator;
};

} // namespace tabulex
