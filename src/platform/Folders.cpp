/*
 * Finds per-user folders on Linux from the XDG variables, falling back to paths under HomeFolder,
 * which tries HOME, then the password database, then "/". The data and config folders get a
 * "Tabulex" subfolder. The documents folder comes from the environment, then user-dirs.dirs in the
 * config base, then ~/Documents. Helpers also create folder chains and clean path text.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tabulex {

namespace {

// XDG base directories ignore relative paths in these variables.
fs::path AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // Empty and relative values are treated as unset.
    if (value && *value == '/')
        return value;
    return {};
}

fs::path XdgBase(const char* variable, const char* fallback) {
    fs::path base = AbsoluteEnv(variable);
    return base.empty() ? HomeFolder() / fallback : base;
}

// One value of user-dirs.dirs: "$HOME/Documents" or an absolute path, in double quotes.
fs::path UserDirsEntry(const fs::path& file, const std::string& key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0)
            continue;
        std::size_t eq = line.find_first_not_of(" \t", start + key.size());
        if (eq == std::string::npos || line[eq] != '=')
            continue;
        std::string value = line.substr(eq + 1);
        std::size_t first = value.find('"');
        std::size_t last = value.rfind('"');
        if (first != std::string::npos && last > first)
            value = value.substr(first + 1, last - first - 1);
        // Values that are neither "$HOME..." nor absolute are passed over, and the search
        // continues to later lines.
        if (value.starts_with("$HOME"))
            return HomeFolder().string() + value.substr(5);
        if (value.starts_with("/"))
            return value;
    }
    return {};
}

} // namespace

fs::path HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

fs::path ApplicationDataFolder() {
    return XdgBase("XDG_DATA_HOME", ".local/share") / "Tabulex";
}

fs::path ConfigFolder() {
    return XdgBase("XDG_CONFIG_HOME", ".config") / "Tabulex";
}

fs::path DocumentsFolder() {
    fs::path folder = AbsoluteEnv("XDG_DOCUMENTS_DIR");
    if (folder.empty())
        folder = UserDirsEntry(XdgBase("XDG_CONFIG_HOME", ".config") / "user-dirs.dirs",
                               "XDG_DOCUMENTS_DIR");
    return folder.empty() ? HomeFolder() / "Documents" : folder;
}

// Creates each prefix of the path in turn with the given mode, skipping the root and the empty
// last part a trailing slash produces.
void EnsureFolder(const fs::path& folder, fs::perms mode) {
    fs::path partial;
    for (const fs::path& part : folder) {
        partial /= part;
        if (part == partial.root_path() || part.empty())
            continue;
        // Failures show in the check below; an existing folder is the common case.
        (void)::mkdir(partial.c_str(), static_cast<mode_t>(mode));
    }
    std::error_code ec;
    // Success depends only on whether a directory exists at the end, so an existing folder passes
    // and a file in its place throws.
    if (!fs::is_directory(folder, ec))
        throw std::runtime_error("Cannot create \"" + folder.string() + "\"");
}

// Only turns backslashes into slashes; nothing else changes.
std::string NativePath(std::string_view path) {
    std::string result(path);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

// Drops NULs and turns slashes into "_". It then replaces each ".." with "_" until none is left
// and changes leading dots to "_": "a...b" becomes "a_.b" and ".hidden" becomes "_hidden". An
// empty result becomes "_".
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
