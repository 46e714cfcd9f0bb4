#pragma once

#include "format/DateFormatParser.h"

namespace tabulex {

//! PostgreSQL date literals and to_timestamp templates (MS, US, "T").
class TPostgresDateFormatParser : public TDateFormatParser {
public:
    std::string_view ClassName() const override { return "TPostgresDateFormatParser"; }
    std::string TranslateDateFormat(std::string_view format) const override;
    std::string FieldTypeDateFormat(std::string_view format, TFieldType type) const override;

protected:
    std::string CleanValue(const std::string& value, const std::string& actual) override;
};

} // namespace tabulex
