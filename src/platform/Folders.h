#pragma once

#include <filesystem>

namespace tabulex {

//! $XDG_DATA_HOME (default ~/.local/share) + "/Tabulex"; not created here.
std::filesystem::path ApplicationDataFolder();
//! $XDG_CONFIG_HOME (default ~/.config) + "/Tabulex"; holds config.ini and the settings store.
std::filesystem::path ConfigFolder();
//! The XDG documents folder: XDG_DOCUMENTS_DIR, then user-dirs.dirs, else ~/Documents.
std::filesystem::path DocumentsFolder();
//! The user's home folder: $HOME, else the password database entry.
std::filesystem::path HomeFolder();

//! Creates the folder and any missing parents with the given mode (before the umask); throws
//! "Cannot create " + the folder in double quotes when that fails.
void EnsureFolder(const std::filesystem::path& folder,
                  std::filesystem::perms mode = std::filesystem::perms::owner_all);

} // namespace tabulex
