#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Per-user settings in place of the registry's current-user hive: one INI file,
//! ConfigFolder()/registry.ini, one section per key path ("Software\Norvane\Tabulex\Logons").
//! Every change is written at once, atomically, with mode 0600.
class TSettingsStore {
public:
    //! The store of the current user.
    static TSettingsStore& Instance();
    explicit TSettingsStore(std::filesystem::path file);

    std::string ReadString(std::string_view keyPath, std::string_view name,
                           std::string_view defaultValue = {}) const;
    std::int64_t ReadInteger(std::string_view keyPath, std::string_view name,
                             std::int64_t defaultValue = 0) const;
    void WriteString(std::string_view keyPath, std::string_view name, std::string_view value);
    void WriteInteger(std::string_view keyPath, std::string_view name, std::int64_t value);
    bool KeyExists(std::string_view keyPath) const;
    bool ValueExists(std::string_view keyPath, std::string_view name) const;
    //! Names of the direct subkeys of a key path.
    std::vector<std::string> SubKeys(std::string_view keyPath) const;
    std::vector<std::string> ValueNames(std::string_view keyPath) const;
    void DeleteValue(std::string_view keyPath, std::string_view name);
    //! Deletes the key and every key below it.
    void DeleteKey(std::string_view keyPath);

    const std::filesystem::path& File() const { return FFile; }

private:
    std::filesystem::path FFile;
};

//! The program's own key path.
inline constexpr std::string_view kAppKeyPath = "Software\\Norvane\\Tabulex";

} // namespace tabulex
