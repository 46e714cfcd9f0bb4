#pragma once

#include "platform/IniFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

class TFileLock;

//! Per-user settings in place of the registry's current-user hive: one INI file,
//! ConfigFolder()/registry.ini, one section per key path ("Software\Norvane\Tabulex\Logons").
//! Every change is written at once, atomically, with mode 0600. Key paths and value names
//! match without regard to letter case; changes by another process are picked up on the
//! next call, and changes of two processes never overwrite each other.
class TSettingsStore {
public:
    //! The store of the current user.
    static TSettingsStore& Instance();
    explicit TSettingsStore(std::filesystem::path file);
    ~TSettingsStore();

    std::string ReadString(std::string_view keyPath, std::string_view name,
                           std::string_view defaultValue = {}) const;
    std::int64_t ReadInteger(std::string_view keyPath, std::string_view name,
                             std::int64_t defaultValue = 0) const;
    void WriteString(std::string_view keyPath, std::string_view name, std::string_view value);
    void WriteInteger(std::string_view keyPath, std::string_view name, std::int64_t value);
    //! Creates the key, without values, when it does not exist.
    void CreateKey(std::string_view keyPath);
    bool KeyExists(std::string_view keyPath) const;
    bool ValueExists(std::string_view keyPath, std::string_view name) const;
    //! Names of the direct subkeys of a key path, sorted without regard to letter case.
    std::vector<std::string> SubKeys(std::string_view keyPath) const;
    //! Value names in the order they were first written.
    std::vector<std::string> ValueNames(std::string_view keyPath) const;
    void DeleteValue(std::string_view keyPath, std::string_view name);
    //! Deletes the key and every key below it.
    void DeleteKey(std::string_view keyPath);

    //! Defers writing until the matching EndUpdate, so that a list of values costs one
    //! write of the file, and keeps other processes from writing meanwhile, so that what is
    //! read inside the update is what the update changes. Calls nest.
    void BeginUpdate();
    //! Writes the deferred changes when the outermost update ends.
    void EndUpdate();
    //! Ends an update that failed: the outermost one drops its unwritten changes.
    void CancelUpdate();

    const std::filesystem::path& File() const { return FFile; }

private:
    //! Rereads the file when it changed since it was last read or written.
    void Refresh() const;
    void Store();
    //! Orders this change after other processes' changes (read, change, write as one step);
    //! nothing when an update already holds the lock.
    std::unique_ptr<TFileLock> LockWriters() const;

    std::filesystem::path FFile;
    mutable std::mutex FLock;
    mutable TIniFile FIni;
    //! Identity of the file as last read: inode, size and change time; empty when missing.
    mutable std::string FStamp = "?";
    int FUpdateDepth = 0;
    std::unique_ptr<TFileLock> FUpdateLock;
    //! Changes not yet written because an update is open.
    bool FDirty = false;
};

//! An update of the store that is written by Commit and dropped when an error leaves the
//! scope first.
class TSettingsUpdate {
public:
    explicit TSettingsUpdate(TSettingsStore& store) : FStore(store) { FStore.BeginUpdate(); }
    ~TSettingsUpdate() {
        if (!FDone)
            FStore.CancelUpdate();
    }
    TSettingsUpdate(const TSettingsUpdate&) = delete;
    TSettingsUpdate& operator=(const TSettingsUpdate&) = delete;
    void Commit() {
        FDone = true;
        FStore.EndUpdate();
    }

private:
    TSettingsStore& FStore;
    bool FDone = false;
};

//! The program's own key path.
inline constexpr std::string_view kAppKeyPath = "Software\\Norvane\\Tabulex";

} // namespace tabulex
