#pragma once

#include "format/DateTime.h"
#include "model/FieldType.h"
#include "platform/RegionalSettings.h"

#include <string>
#include <string_view>

namespace tabulex {

class TDbQuery;

//! The text every writer receives for a database value: numbers with the user's decimal
//! separator, dates in the user's short date and long time formats, binary data as
//! upper-case hexadecimal, NULL as an empty text.
class TValueText {
public:
    //! Takes the regional settings of the moment, as a run does at its start.
    TValueText();
    explicit TValueText(const TFormatSettings& settings);

    //! Writes the text of field of the query's current row into out (replacing it).
    void Format(TDbQuery& query, int field, TFieldType type, std::string& out) const;
    //! The same text without a copy where the query's own text already is it: a view of
    //! the query's value (valid until the query moves) or of buffer, which it formats into.
    std::string_view Text(TDbQuery& query, int field, TFieldType type, std::string& buffer) const;

    //! At most 15 significant digits, no thousands separator, exponent form ("E" and the
    //! exponent) only when the plain form would need more digits.
    static void AppendGeneralFloat(std::string& out, double value, std::string_view separator);

private:
    void FormatDate(TDbQuery& query, int field, TFieldType type, std::string& out) const;
    void PutDecimalSeparator(std::string& text) const;

    TFormatSettings FSettings;
    TRegionalDateTimeFormat FDates;
};

} // namespace tabulex
