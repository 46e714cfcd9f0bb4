#include "platform/Folders.h"

#include <cstdlib>

// Interim stand-in until the folders unit lands.
namespace tabulex {

std::filesystem::path DocumentsFolder() {
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/tmp") / "Documents";
}

std::string NativePath(std::string_view path) {
    std::string result(path);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

std::string SafeFileNamePart(std::string_view name) {
    std::string result;
    result.reserve(name.size());
    for (char c : name) {
        if (c == '\0')
            continue;
        result.push_back(c == '/' || c == '\\' ? '_' : c);
    }
    for (std::size_t pos; (pos = result.find("..")) != std::string::npos;)
        result.replace(pos, 2, "_");
    for (char& c : result) {
        if (c != '.')
            break;
        c = '_';
    }
    return result.empty() ? "_" : result;
}

} // namespace tabulex
