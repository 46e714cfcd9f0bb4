#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! DB2 date literals and TIMESTAMP_FORMAT templates (FF6, upper case).
class TDB2DateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TDB2DateFormatParser"; }
    std::string TranslateDateFormat(std::string_view format) const override;
    std::string FieldTypeDateFormat(std::string_view format, TFieldType type) const override;

protected:
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
