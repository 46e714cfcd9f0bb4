#pragma once

#include <optional>
#include <string>

namespace tabulex::ui {

//! Passwords the user asked to save are kept in the desktop's secret store (the keyring),
//! never in the settings file. Without a secret store nothing is saved and the user types
//! the password again.
class TSavedPasswords {
public:
    //! Whether a secret store can be reached.
    static bool Available();
    //! Saves the password of a logon; false when no secret store took it.
    static bool Store(const std::string& logonDescription, const std::string& password);
    static std::optional<std::string> Load(const std::string& logonDescription);
    static void Erase(const std::string& logonDescription);
};

} // namespace tabulex::ui
