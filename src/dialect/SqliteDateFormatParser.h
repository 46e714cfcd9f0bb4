#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! SQLite date literals: every value read with its pattern and written year first.
class TSqliteDateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TSqliteDateFormatParser"; }

protected:
    std::vector<std::string> RewriteFormats() const override;
    std::string RewriteValue(const std::string& value, const std::string& actual) override;
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
