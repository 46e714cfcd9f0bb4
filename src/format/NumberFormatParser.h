#pragma once

#include <string>
#include <string_view>

namespace tabulex {

//! Textual number forms, in detection order after nfUndefined ("nothing detected yet").
enum TNumberFormat {
    nfUndefined,
    nfNethedland,
    nfBoolean,
    nfHex,
    nfDollar,
    nfNumberInt,
    nfNumberLong,
    nfNormal,
};

//! The enumerator's name, e.g. "nfNormal".
std::string_view NumberFormatName(TNumberFormat format);

//! Recognises how a number is written (decimal comma, Boolean word, hexadecimal digits,
//! dollar amount, document-database wrapper, plain) and rewrites it as a plain number.
class TNumberFormatParser {
public:
    //! Takes the decimal separator of the current regional settings.
    TNumberFormatParser();
    explicit TNumberFormatParser(std::string localeDecimalSeparator);

    //! The first form whose test the text passes.
    TNumberFormat DetectNumberFormat(std::string_view text) const;
    //! The text rewritten for the form: mode "DB" gives the locale form, any other mode the
    //! plain form. The plain form is always a valid SQL number: anything else throws
    //! std::runtime_error naming the value.
    std::string NormalizeNumber(std::string_view text, TNumberFormat format,
                                std::string_view mode) const;

    //! The form to read one value of a field in: the field's form, detected from its first
    //! value (fieldFormat is set when nfUndefined), unless the value cannot be of that form
    //! without changing its meaning (a decimal comma in a field of plain numbers, a
    //! decimal point in a decimal-comma field, an exponent in a hexadecimal field).
    TNumberFormat FieldValueFormat(std::string_view text, TNumberFormat& fieldFormat) const;
    //! NormalizeNumber with FieldValueFormat: what the SQL export calls per value.
    std::string NormalizeFieldNumber(std::string_view text, TNumberFormat& fieldFormat,
                                     std::string_view mode = "SQL") const;

    const std::string& LocaleDecimalSeparator() const { return FLocaleDecimalSeparator; }

private:
    std::string Rewrite(std::string_view text, TNumberFormat format, bool localeForm) const;

    std::string FLocaleDecimalSeparator;
};

} // namespace tabulex
