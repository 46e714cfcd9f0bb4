#pragma once

#include "db/accesssql/AccessFunctionDate.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_context;
struct sqlite3_value;

namespace tabulex {

//! A number read from an SQLite value: an exact integer or a double.
struct TAccessNumber {
    bool IsInteger = true;
    std::int64_t Integer = 0;
    double Real = 0;

    double AsDouble() const { return IsInteger ? static_cast<double>(Integer) : Real; }
};

//! What reading an argument gave.
enum class TAccessRead { Ok, Null, Invalid };

//! Numeric text as Access reads it: blanks around, a sign, digits, '.', an exponent.
bool ParseAccessNumber(std::string_view text, TAccessNumber& out);
//! An argument as a number: integers, reals, numeric text and dates (as serial numbers).
TAccessRead ReadAccessNumber(sqlite3_value* value, TAccessNumber& out);
//! An argument as a date: date text in any form CDate takes, or a serial number.
TAccessRead ReadAccessDate(sqlite3_value* value, TAccessDateTime& out);

//! A double written as Access writes it in text: up to 15 significant digits, "1E+20".
std::string AccessNumberText(double value);

//! An argument's text without copying where SQLite already holds it; numbers are written as
//! Access writes them. Valid until the next call on the same value.
class TAccessText {
public:
    //! False for NULL.
    bool Read(sqlite3_value* value);
    std::string_view View() const { return FView; }

private:
    std::string_view FView;
    std::string FOwned;
};

//! Round half to even at the given number of decimals, as Access's Round does.
double BankersRound(double value, int digits);

//! Reads an argument as a number or a date. False when the function's result is already
//! set: NULL for a NULL argument, the type-mismatch error for one that cannot be read.
bool NumberArgument(sqlite3_context* ctx, sqlite3_value* value, std::string_view function,
                    TAccessNumber& out);
bool DateArgument(sqlite3_context* ctx, sqlite3_value* value, std::string_view function,
                  TAccessDateTime& out);

//! The conversion errors of Access, with the value that failed in the message.
void ResultTypeMismatch(sqlite3_context* ctx, std::string_view function, sqlite3_value* value);
void ResultError(sqlite3_context* ctx, const std::string& message);
void ResultDate(sqlite3_context* ctx, const TAccessDateTime& date);
void ResultNumber(sqlite3_context* ctx, const TAccessNumber& number);
void ResultText(sqlite3_context* ctx, std::string_view text);

} // namespace tabulex
