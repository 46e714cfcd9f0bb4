#include "session/RecentList.h"

#include "platform/SettingsStore.h"

#include <algorithm>
#include <filesystem>

namespace tabulex {

namespace {
std::string ValueName(std::size_t index) {
    return "File" + std::to_string(index + 1);
}
} // namespace

std::vector<std::string> TRecentList::Entries() const {
    std::vector<std::string> entries;
    if (FKeyPath.empty())
        return entries;
    TSettingsStore& store = TSettingsStore::Instance();
    for (std::size_t i = 0; i < MaxEntries; ++i) {
        std::string name = store.ReadString(FKeyPath, ValueName(i));
        if (!name.empty())
            entries.push_back(name);
    }
    return entries;
}

void TRecentList::Add(const std::string& name) {
    if (FKeyPath.empty())
        return;
    // A session is listed by its full name: a relative one would point elsewhere as soon
    // as the list is read from another folder.
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(name, error);
    const std::string entry = error ? name : full.lexically_normal().string();
    TSettingsStore& store = TSettingsStore::Instance();
    // Read and written as one step, so that another process's entry is not lost.
    TSettingsUpdate update(store);
    std::vector<std::string> entries = Entries();
    std::erase(entries, entry);
    entries.insert(entries.begin(), entry);
    entries.resize(std::min(entries.size(), MaxEntries));
    for (std::size_t i = 0; i < MaxEntries; ++i) {
        if (i < entries.size())
            store.WriteString(FKeyPath, ValueName(i), entries[i]);
        else if (store.ValueExists(FKeyPath, ValueName(i)))
            store.DeleteValue(FKeyPath, ValueName(i));
    }
    update.Commit();
}

} // namespace tabulex
