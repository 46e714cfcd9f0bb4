/*
 * Declares the Oracle date format parser. It overrides format translation, field-type formats and
 * value rewriting and cleaning.
 */
#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! Oracle date literals and to_date / to_timestamp format models (FF3, TZH:TZM, "T").
class TOracleDateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TOracleDateFormatParser"; }
    std::string TranslateDateFormat(std::string_view format) const override;
    std::string FieldTypeDateFormat(std::string_view format, TFieldType type) const override;

protected:
    std::vector<std::string> RewriteFormats() const override;
    std::string RewriteValue(const std::string& value, const std::string& actual) override;
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
