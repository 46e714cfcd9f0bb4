#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! SQL Server date literals: values rewritten to year-month-day order with month numbers.
class TMsSqlDateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TMsSqlDateFormatParser"; }
    std::string TranslateDateFormat(std::string_view format) const override;

protected:
    std::vector<std::string> RewriteFormats() const override;
    std::string RewriteValue(const std::string& value, const std::string& actual) override;
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
