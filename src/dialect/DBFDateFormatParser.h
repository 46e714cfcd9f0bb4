#pragma once

#include "dialect/AccessDateFormatParser.h"

namespace tabulex {

//! DBF date literals: as Access, less four rewrite rules.
class TDBFDateFormatParser : public TAccessDateFormatParser {
public:
    std::string_view ClassName() const override { return "TDBFDateFormatParser"; }

protected:
    std::vector<std::string> RewriteFormats() const override;
};

} // namespace tabulex
