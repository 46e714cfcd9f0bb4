#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tabulex {

//! The fields of an error report, in order; a field whose value is empty is not kept.
class TReportFields {
public:
    //! Sets or adds the field; an empty value removes it.
    void Set(const std::string& name, const std::string& value);
    //! The value, "" when the field is not there.
    std::string Value(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& Items() const { return FItems; }

private:
    std::vector<std::pair<std::string, std::string>> FItems;
};

//! The short text of an error: "Assertion failure", "Memory Error", "Database Error" or the
//! message itself.
std::string ShortErrorText(std::string_view message);

//! What the report says of an error: app_name, os_version, app_version, access_version and
//! excel_version (no Office programs exist here, so they say so), info and msg. Every text is
//! passed through RedactReportText first.
TReportFields ErrorReportFields(const std::string& message, const std::string& osVersion,
                                const std::string& appVersion, const std::string& systemInfo,
                                const std::vector<std::string>& secrets);

//! The text as a report may send it: every secret written "******", the values of
//! "Password" keys and password parameters hidden, and the row values that failing records
//! log ("Value: ...", "Col: 2  Value: ...") removed, so that no table data leaves.
std::string RedactReportText(std::string_view text, const std::vector<std::string>& secrets);

} // namespace tabulex
