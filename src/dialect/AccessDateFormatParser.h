#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! Access date literals: the catalogue forms with "hh" and "n", values rewritten to
//! year-month-day order, zones, fractions, "T" and day names removed.
class TAccessDateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TAccessDateFormatParser"; }
    std::string TranslateDateFormat(std::string_view format) const override;

protected:
    std::vector<std::string> RewriteFormats() const override;
    std::string RewriteValue(const std::string& value, const std::string& actual) override;
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
