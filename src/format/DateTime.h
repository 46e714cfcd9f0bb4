#pragma once

#include "model/FieldType.h"
#include "platform/RegionalSettings.h"

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tabulex {

//! A calendar date and time of day to the millisecond, years 1 to 9999, no time zone.
struct TDateTime {
    int Year = 1900;
    int Month = 1;
    int Day = 1;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    auto operator<=>(const TDateTime&) const = default;
};

//! Whether the day exists in the calendar (proleptic Gregorian, years 1 to 9999).
bool IsValidDate(int year, int month, int day);
//! A checked value; a field out of range throws std::runtime_error naming the fields.
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

//! Days since 1899-12-30 with the time of day as the fraction (the serial of workbooks).
double DateTimeToSerial(const TDateTime& value);
//! The inverse; a serial outside years 1 to 9999 (or not finite) throws std::runtime_error.
TDateTime SerialToDateTime(double serial);

//! The value written with a date/time pattern of the regional settings' style: yyyy, yy,
//! m, mm, mmm, mmmm, d, dd, ddd, dddd, h, hh, n, nn, s, ss, z, zzz, AM/PM, am/pm, a/p,
//! ampm; "/" is the date separator, ":" the time separator, quoted text is literal.
std::string FormatDateTime(std::string_view pattern, const TDateTime& value,
                           const TFormatSettings& settings = FormatSettings());

//! Such a pattern read once, to write many values with it: the values of a column share
//! one pattern, and reading it again for each of them cost more than writing the value.
class TDateTimeFormat {
public:
    TDateTimeFormat(std::string_view pattern, const TFormatSettings& settings);
    //! Appends the value written with the pattern, as FormatDateTime writes it.
    void AppendTo(std::string& out, const TDateTime& value) const;

private:
    struct TCompiled;
    std::shared_ptr<const TCompiled> FCompiled;
};

//! Reads a text written with such a pattern; nothing when it does not fit or is no date.
std::optional<TDateTime> ReadDateTime(std::string_view text, std::string_view pattern,
                                      const TFormatSettings& settings = FormatSettings());

//! The text the database reader gives for a value of a date or time field type: the short
//! date format, the long time format, or both joined by a blank with the time left out at
//! midnight.
std::string RegionalDateTimeText(const TDateTime& value, TFieldType type,
                                 const TFormatSettings& settings = FormatSettings());

//! The regional date and time formats read once, for the many values of a run.
class TRegionalDateTimeFormat {
public:
    explicit TRegionalDateTimeFormat(const TFormatSettings& settings);
    //! Appends what RegionalDateTimeText gives for the value.
    void AppendTo(std::string& out, const TDateTime& value, TFieldType type) const;
    const TDateTimeFormat& Date() const { return FDate; }
    const TDateTimeFormat& Time() const { return FTime; }

private:
    TDateTimeFormat FDate;
    TDateTimeFormat FTime;
};

//! Reads such a text back without any guessing: the regional form of the field type, or
//! else ISO 8601 ("yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss[.zzz]", "T" allowed).
//! Throws std::runtime_error naming the value and the expected form when neither fits.
TDateTime ReadRegionalDateTime(std::string_view text, TFieldType type,
                               const TFormatSettings& settings = FormatSettings());

} // namespace tabulex
