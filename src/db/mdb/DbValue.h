#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tabulex {

//! A date-time value as stored, without any regional formatting.
struct TDbDateTime {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Fraction = 0;  //!< below the second, in 100 ns units (0 to 9,999,999)
    double Serial = 0; //!< Access day serial: days since 1899-12-30, time of day as fraction

    bool operator==(const TDbDateTime& other) const = default;
};

//! Decodes an Access date serial: the integer part is the day (negative before 1899-12-30),
//! the fraction the time of day taken as an absolute value. The time is rounded to the
//! millisecond. False for values outside the years 1 to 9999 or not finite.
bool DateTimeFromSerial(double serial, TDbDateTime& out);
//! Builds a value from 100 ns ticks: days since 1899-12-30 and ticks since midnight.
bool DateTimeFromTicks(std::int64_t days, std::int64_t ticksOfDay, TDbDateTime& out);

//! Appends 'YYYY-MM-DD HH:MM:SS', followed by '.' and the fraction's digits (trailing zeros
//! removed) when there is a fraction.
void AppendDateTimeText(std::string& out, const TDbDateTime& value);
//! Reads the form AppendDateTimeText writes; a date alone reads as midnight.
bool ParseDateTimeText(std::string_view text, TDbDateTime& out);

//! The shortest text that reads back as the same double: plain digits for exponents from
//! -5 to 14, otherwise the exponent form 1.5E+20.
void AppendDouble(std::string& out, double value);
//! The shortest round-trip text in plain (never exponent) form, for exact decimals.
void AppendPlainDouble(std::string& out, double value);
//! The double nearest to the shortest decimal that reads back as the same float, so that
//! a Single 0.15 becomes the double 0.15 rather than 0.15000000596046448.
double FloatToDouble(float value);

//! Appends magnitude / 10^scale as exact decimal text without trailing fraction zeros.
void AppendScaledDecimal(std::string& out, bool negative, unsigned __int128 magnitude, int scale);
//! Number of significant digits of a decimal text such as "-12.3400" (here 4).
int SignificantDigits(std::string_view decimalText);

//! Two upper-case hexadecimal digits per byte, no separator.
void AppendHexUpper(std::string& out, std::string_view bytes);

} // namespace tabulex
