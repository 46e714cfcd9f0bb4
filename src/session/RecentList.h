#pragma once

#include <string>
#include <vector>

namespace tabulex {

//! A most-recently-used list of file names under one key of the settings store, newest
//! first. The start-task menus read the same values ("File1", "File2", ...).
class TRecentList {
public:
    static constexpr std::size_t MaxEntries = 10;

    void Bind(std::string keyPath) { FKeyPath = std::move(keyPath); }
    const std::string& KeyPath() const { return FKeyPath; }
    //! Puts name at the top, removing an older entry of it.
    void Add(const std::string& name);
    std::vector<std::string> Entries() const;

private:
    std::string FKeyPath;
};

} // namespace tabulex
