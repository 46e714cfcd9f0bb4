#include "platform/IniFile.h"

#include <stdexcept>

// Interim stand-in until the INI codec lands.
namespace tabulex {

namespace {
[[noreturn]] void Missing() {
    throw std::logic_error("INI codec not available");
}
} // namespace

TIniFile::TIniFile(std::filesystem::path path) : FPath(std::move(path)) {}
std::string TIniFile::ReadString(std::string_view, std::string_view, std::string_view d) const {
    return std::string(d);
}
std::int64_t TIniFile::ReadInteger(std::string_view, std::string_view, std::int64_t d) const {
    return d;
}
bool TIniFile::ReadBool(std::string_view, std::string_view, bool d) const {
    return d;
}
void TIniFile::WriteBool(std::string_view, std::string_view, bool) {
    Missing();
}
void TIniFile::WriteString(std::string_view, std::string_view, std::string_view) {
    Missing();
}
void TIniFile::WriteInteger(std::string_view, std::string_view, std::int64_t) {
    Missing();
}

} // namespace tabulex
