/*
 * Keeps per-user settings in an INI file whose sections are backslash-separated key paths, caching
 * the parsed file in FIni and rereading it only when FileStamp reports a different inode, size or
 * modification time. Every public call holds FLock, and every change also holds a cross-process
 * lock from LockWriters across Refresh, the change and Store, so a read-modify-write starts from
 * other processes' last write. BeginUpdate, EndUpdate and CancelUpdate nest. While FUpdateDepth is
 * above zero, Store only sets FDirty. The outermost EndUpdate then writes once, while still
 * holding the lock that BeginUpdate took.
 */
#include "platform/SettingsStore.h"

#include "platform/FileLock.h"
#include "platform/Folders.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace tabulex {

namespace {

// Strips blanks, tabs and backslashes from both ends, so " \Software\App\" becomes "Software\App";
// a path made only of those characters gives the empty path, which the callers treat as the root.
std::string_view NormalizeKeyPath(std::string_view keyPath) {
    std::size_t start = keyPath.find_first_not_of(" \t\\");
    if (start == std::string_view::npos)
        return {};
    std::size_t end = keyPath.find_last_not_of(" \t\\");
    return keyPath.substr(start, end - start + 1);
}

// The part of a section name below keyPath, or nullopt when the section is not below it.
std::optional<std::string_view> BelowKey(std::string_view section, std::string_view keyPath) {
    // Under the root every section counts as below it.
    if (keyPath.empty())
        return section;
    // The size test runs first so that section[keyPath.size()] is in range, and it demands at
    // least one character after the separator: for section "A\B\C" and keyPath "a\b" the result is
    // "C", while "A\B" itself or "A\BC" give nullopt.
    if (section.size() <= keyPath.size() + 1 || section[keyPath.size()] != '\\' ||
        !SameText(section.substr(0, keyPath.size()), keyPath))
        return std::nullopt;
    return section.substr(keyPath.size() + 1);
}

std::string FileStamp(const fs::path& file) {
    struct stat info {};
    // A missing or unreadable file gives an empty stamp, which still differs from the initial "?",
    // so the first Refresh always reads.
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) + ":" +
           std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

} // namespace

TSettingsStore& TSettingsStore::Instance() {
    // Constructed on the first call; the language makes this initialisation run once even when
    // threads race to it.
    static TSettingsStore store(ConfigFolder() / "registry.ini");
    return store;
}

TSettingsStore::TSettingsStore(fs::path file) : FFile(std::move(file)) {}

TSettingsStore::~TSettingsStore() = default;

std::unique_ptr<TFileLock> TSettingsStore::LockWriters() const {
    if (FUpdateDepth > 0) // the update holds it
        return nullptr;
    try {
        // The folder must exist before the lock file beside the settings file can be created.
        EnsureFolder(FFile.parent_path());
    } catch (const std::exception&) {
        // Writing fails with its own error; there is nobody to order against meanwhile.
    }
    // The lock lasts as long as the returned pointer, so callers hold it until their local goes
    // out of scope at the end of the method.
    return std::make_unique<TFileLock>(FFile.string() + ".lock");
}

void TSettingsStore::Refresh() const {
    if (FDirty) // unwritten changes of an open update win over the file
        return;
    std::string stamp = FileStamp(FFile);
    // Equal stamps mean FIni already matches the disk, including right after this process's own
    // Store.
    if (stamp == FStamp)
        return;
    FIni = TIniFile(FFile);
    FStamp = stamp;
}

void TSettingsStore::Store() {
    if (FUpdateDepth > 0) {
        FDirty = true;
        return;
    }
    FDirty = false;
    try {
        EnsureFolder(FFile.parent_path());
        // The file is written readable and writable by its owner only.
        FIni.SaveAs(FFile, 0600);
    } catch (...) {
        FStamp = "?"; // the next call rereads the file, dropping what was not written
        throw;
    }
    // Recording the stamp of the file just written keeps the next Refresh from rereading it.
    FStamp = FileStamp(FFile);
}

void TSettingsStore::BeginUpdate() {
    std::lock_guard lock(FLock);
    if (FUpdateDepth > 0) {
        ++FUpdateDepth;
        return;
    }
    // Must run while FUpdateDepth is still zero, since LockWriters returns nothing once an update
    // is open.
    FUpdateLock = LockWriters();
    ++FUpdateDepth;
    // Reads the file only after the lock is held, so values read inside the update cannot be
    // changed by another writer before it ends.
    Refresh();
}

void TSettingsStore::EndUpdate() {
    std::lock_guard lock(FLock);
    // An EndUpdate without a matching BeginUpdate is ignored, and inner ones only decrement the
    // depth.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    // Moving the lock into a local keeps it held while Store writes and releases it when the
    // method returns; Store really writes because the depth is already zero.
    std::unique_ptr<TFileLock> release = std::move(FUpdateLock);
    if (FDirty)
        Store();
}

void TSettingsStore::CancelUpdate() {
    std::lock_guard lock(FLock);
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    FUpdateLock.reset();
    // FDirty must be cleared before the next Refresh, which would otherwise keep the unwritten
    // in-memory changes instead of rereading.
    if (FDirty) {
        FDirty = false;
        FStamp = "?"; // the next call rereads the file
    }
}

std::string TSettingsStore::ReadString(std::string_view keyPath, std::string_view name,
                                       std::string_view defaultValue) const {
    std::lock_guard lock(FLock);
    Refresh();
    return FIni.ReadString(NormalizeKeyPath(keyPath), name, defaultValue);
}

std::int64_t TSettingsStore::ReadInteger(std::string_view keyPath, std::string_view name,
                                         std::int64_t defaultValue) const {
    std::lock_guard lock(FLock);
    Refresh();
    return FIni.ReadInteger(NormalizeKeyPath(keyPath), name, defaultValue);
}

void TSettingsStore::WriteString(std::string_view keyPath, std::string_view name,
                                 std::string_view value) {
    std::lock_guard lock(FLock);
    // The writers lock is taken before Refresh, so reading, changing and writing form one step
    // against other processes.
    std::unique_ptr<TFileLock> writers = LockWriters();
    Refresh();
    keyPath = NormalizeKeyPath(keyPath);
    std::string before = FIni.Text();
    FIni.WriteString(keyPath, name, value);
    // Comparing the whole text skips the write when the value was already stored, so setting an
    // unchanged value never touches the file.
    if (FIni.Text() != before)
        Store();
}

void TSettingsStore::WriteInteger(std::string_view keyPath, std::string_view name,
                                  std::int64_t value) {
    // Stored as decimal text, e.g. -42 as "-42".
    WriteString(keyPath, name, std::to_string(value));
}

void TSettingsStore::CreateKey(std::string_view keyPath) {
    std::lock_guard lock(FLock);
    std::unique_ptr<TFileLock> writers = LockWriters();
    Refresh();
    keyPath = NormalizeKeyPath(keyPath);
    // An existing key leaves the file untouched.
    if (FIni.SectionExists(keyPath))
        return;
    FIni.AddSection(keyPath);
    Store();
}

bool TSettingsStore::KeyExists(std::string_view keyPath) const {
    std::lock_guard lock(FLock);
    Refresh();
    keyPath = NormalizeKeyPath(keyPath);
    // The empty path is the root and always exists; a key also exists when only deeper sections
    // name it, so section "A\B" makes "a" exist.
    if (keyPath.empty() || FIni.SectionExists(keyPath))
        return true;
    auto sections = FIni.Sections();
    return std::any_of(sections.begin(), sections.end(),
                       [keyPath](const std::string& s) { return BelowKey(s, keyPath); });
}

bool TSettingsStore::ValueExists(std::string_view keyPath, std::string_view name) const {
    std::lock_guard lock(FLock);
    Refresh();
    return FIni.ValueExists(NormalizeKeyPath(keyPath), name);
}

std::vector<std::string> TSettingsStore::SubKeys(std::string_view keyPath) const {
    std::lock_guard lock(FLock);
    Refresh();
    keyPath = NormalizeKeyPath(keyPath);
    std::vector<std::string> names;
    for (const std::string& section : FIni.Sections()) {
        auto below = BelowKey(section, keyPath);
        if (!below || below->empty())
            continue;
        // Only the first segment below the key is a direct child: under "K", section "K\A\x" gives
        // "A".
        std::string child(below->substr(0, below->find('\\')));
        // Duplicates are dropped without regard to case, keeping the first spelling met, so "K\A"
        // and "K\a\x" give one entry.
        if (std::none_of(names.begin(), names.end(),
                         [&child](const std::string& n) { return SameText(n, child); }))
            names.push_back(std::move(child));
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
    });
    return names;
}

std::vector<std::string> TSettingsStore::ValueNames(std::string_view keyPath) const {
    std::lock_guard lock(FLock);
    Refresh();
    return FIni.Keys(NormalizeKeyPath(keyPath));
}

void TSettingsStore::DeleteValue(std::string_view keyPath, std::string_view name) {
    std::lock_guard lock(FLock);
    std::unique_ptr<TFileLock> writers = LockWriters();
    Refresh();
    keyPath = NormalizeKeyPath(keyPath);
    // A missing value causes no write.
    if (!FIni.ValueExists(keyPath, name))
        return;
    FIni.DeleteKey(keyPath, name);
    Store();
}

void TSettingsStore::DeleteKey(std::string_view keyPath) {
    std::lock_guard lock(FLock);
    std::unique_ptr<TFileLock> writers = LockWriters();
    Refresh();
    keyPath = NormalizeKeyPath(keyPath);
    // The root is never deleted.
    if (keyPath.empty())
        return;
    bool changed = false;
    for (const std::string& section : FIni.Sections()) {
        // Removes the key's own section and every section below it: "A" removes "A" and "A\B" but
        // not "AB".
        if (SameText(section, keyPath) || BelowKey(section, keyPath)) {
            FIni.EraseSection(section);
            changed = true;
        }
    }
    if (changed)
        Store();
}

} // namespace tabulex
