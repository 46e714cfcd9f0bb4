/*
 * Declares the MySQL date format parser. It overrides format translation, field-type formats and
 * value rewriting and cleaning, and the .cpp side implements them.
 */
#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! MySQL date literals and str_to_date format specifiers (%Y-%m-%d %H:%i:%s).
class TMysqlDateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TMysqlDateFormatParser"; }
    std::string TranslateDateFormat(std::string_view format) const override;
    std::string FieldTypeDateFormat(std::string_view format, TFieldType type) const override;

protected:
    std::vector<std::string> RewriteFormats() const override;
    std::string RewriteValue(const std::string& value, const std::string& actual) override;
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
