#pragma once

#include <filesystem>

namespace tabulex {

//! $XDG_DATA_HOME (default ~/.local/share) + "/Tabulex"; not created here.
std::filesystem::path ApplicationDataFolder();
//! $XDG_CONFIG_HOME (default ~/.config) + "/Tabulex"; holds config.ini and the settings store.
std::filesystem::path ConfigFolder();
//! The XDG documents folder: XDG_DOCUMENTS_DIR, then user-dirs.dirs, else ~/Documents.
std::filesystem::path DocumentsFolder();

} // namespace tabulex
