#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tabulex {

//! $XDG_DATA_HOME (default ~/.local/share) + "/Tabulex"; not created here.
std::filesystem::path ApplicationDataFolder();
//! $XDG_CONFIG_HOME (default ~/.config) + "/Tabulex"; holds the settings store (registry.ini).
std::filesystem::path ConfigFolder();
//! The XDG documents folder: XDG_DOCUMENTS_DIR, then user-dirs.dirs, else ~/Documents.
std::filesystem::path DocumentsFolder();
//! The user's home folder: $HOME, else the password database entry.
std::filesystem::path HomeFolder();

//! Creates the folder and any missing parents with the given mode (before the umask); throws
//! "Cannot create " + the folder in double quotes when that fails.
void EnsureFolder(const std::filesystem::path& folder,
                  std::filesystem::perms mode = std::filesystem::perms::owner_all);

//! A path from a file written on Windows, with its "\\" separators turned into "/".
std::string NativePath(std::string_view path);

//! A name safe to use as one file name inside a chosen folder: "/" and "\\" become "_",
//! ".." becomes "_", NUL characters are dropped and leading dots become "_", so that a
//! table name can never lead a file out of its folder or hide it.
std::string SafeFileNamePart(std::string_view name);

} // namespace tabulex
