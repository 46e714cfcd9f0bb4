#include "log/ErrorReport.h"

#include "platform/Strings.h"

namespace tabulex {

namespace {

constexpr std::string_view kHidden = "******";
constexpr std::string_view kRemoved = "(value removed)";

//! Hides what follows a marker (found without regard to case) up to the end of its value:
//! the closing quote when the value is quoted, else the line's end (or the stop text).
std::string HideAfter(std::string line, std::string_view marker, std::string_view hidden,
                      std::string_view stop = {}) {
    for (std::size_t at = FindText(line, marker); at != std::string::npos;
         at = FindText(line, marker, at + marker.size() + hidden.size())) {
        std::size_t start = at + marker.size();
        std::size_t end = line.size();
        if (start < line.size() && line[start] == '"') {
            ++start;
            end = std::min(line.find('"', start), line.size());
        } else if (!stop.empty()) {
            end = std::min(line.find(stop, start), line.size());
        }
        line.replace(start, end - start, hidden);
    }
    return line;
}

std::string RedactLine(std::string line) {
    line = HideAfter(std::move(line), "password=", kHidden);
    return HideAfter(std::move(line), "Value: ", kRemoved, "  Length:");
}

} // namespace

void TReportFields::Set(const std::string& name, const std::string& value) {
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->first == name) {
            if (value.empty())
                FItems.erase(it);
            else
                it->second = value;
            return;
        }
    if (!value.empty())
        FItems.emplace_back(name, value);
}

std::string TReportFields::Value(std::string_view name) const {
    for (const auto& [n, v] : FItems)
        if (n == name)
            return v;
    return {};
}

std::string ShortErrorText(std::string_view message) {
    if (message.rfind("Assertion failure", 0) == 0)
        return "Assertion failure";
    if (message.rfind("Access violation", 0) == 0)
        return "Memory Error";
    if (message.find("UniDAC") != std::string_view::npos)
        return "Database Error";
    return std::string(message);
}

TReportFields ErrorReportFields(const std::string& message, const std::string& osVersion,
                                const std::string& appVersion, const std::string& systemInfo,
                                const std::vector<std::string>& secrets) {
    const std::string msg = RedactReportText(message, secrets);
    TReportFields fields;
    fields.Set("app_name", "Tabulex");
    fields.Set("os_version", osVersion);
    fields.Set("app_version", appVersion);
    // Access databases are read by the program itself: no Office program is involved.
    fields.Set("access_version", "none (Linux, not used)");
    fields.Set("excel_version", "none (Linux, not used)");
    fields.Set("info", "Exception: " + msg +
                           "\r\n\r\nSystem Info: " + RedactReportText(systemInfo, secrets));
    fields.Set("msg", msg);
    return fields;
}

std::string RedactReportText(std::string_view text, const std::vector<std::string>& secrets) {
    std::string plain(text);
    for (const std::string& secret : secrets)
        if (!secret.empty())
            plain = ReplaceAll(plain, secret, kHidden);
    std::string result;
    std::size_t start = 0;
    while (start <= plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string::npos)
            end = plain.size();
        result += RedactLine(plain.substr(start, end - start));
        if (end < plain.size())
            result += '\n';
        start = end + 1;
    }
    return result;
}

} // namespace tabulex
