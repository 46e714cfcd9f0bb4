/*
 * Keeps one process-wide TStartSettings. LoadStartSettings fills it from config.ini in the
 * program's data folder and, when asked, from the user settings store, and StartSettings hands out
 * that same object read-only. If either source cannot be reached, the failure is logged and echoed
 * to stderr, and the defaults stay in place.
 */
#include "app/StartSettings.h"

#include "log/Log.h"
#include "log/LogFiles.h"
#include "platform/BoolText.h"
#include "platform/IniFile.h"
#include "platform/RegionalSettings.h"
#include "platform/SettingsStore.h"
#include "platform/Strings.h"

#include <cstdio>
#include <filesystem>

namespace tabulex {

namespace {

constexpr int kDefaultReadBuffer = 50;

// A function-local static, so the single instance exists before the first caller reads or loads
// it.
TStartSettings& Current() {
    static TStartSettings settings;
    return settings;
}

// The same text goes to the log and, with control characters escaped, to stderr, so it is seen
// even when no log file is set.
void Warn(const char* reason) {
    std::string text =
        std::string("The stored settings cannot be used (") + reason + "); the defaults apply.";
    TLog::GetLogger().Warn(text);
    std::fprintf(stderr, "tabulex: warning: %s\n", EscapeControls(text).c_str());
}

} // namespace

int ReadBufferOf(long long dbRead, long long unload) {
    long long value = dbRead == kDefaultReadBuffer ? unload : dbRead;
    return value < 1 || value > 65535 ? kDefaultReadBuffer : static_cast<int>(value);
}

const TStartSettings& StartSettings() {
    return Current();
}

void LoadStartSettings(bool userValues) {
    TStartSettings& settings = Current();
    TIniFile config;
    try {
        std::filesystem::path file =
            std::filesystem::path(ProgramDataFolder("Tabulex")) / "config.ini";
        if (std::filesystem::exists(file))
            config = TIniFile(file);
    } catch (const std::exception& e) {
        // An unreadable configuration gives the defaults, like a missing one.
        Warn(e.what());
    }
    // Without config.ini the empty TIniFile answers each key with its default, so the buffer stays
    // 50.
    settings.ReadBuffer = ReadBufferOf(config.ReadInteger("DBRead", "ReadBuffer", 50),
                                       config.ReadInteger("Unload", "ReadBuffer", 50));
    settings.DefaultFieldType = config.ReadString("DBImport", "DefaultFieldType");
    InitRegionalSettings(&config);
    // Command-line runs stop here and never touch the settings store.
    if (!userValues)
        return;
    try {
        settings.ShowLaunch = ReadShowLaunch();
    } catch (const std::exception& e) {
        Warn(e.what());
    }
}

bool ReadShowLaunch() {
    return !TextIsTrue(ReadUserValue(kAppKeyPath, "NotShowLaunch"));
}

void SaveShowLaunch(bool showLaunch) {
    WriteUserValue(kAppKeyPath, "NotShowLaunch", showLaunch ? "0" : "-1");
}

std::string ReadUserValue(std::string_view key, std::string_view name) {
    TSettingsStore& store = TSettingsStore::Instance();
    if (!store.ValueExists(key, name)) {
        store.WriteString(key, name, "");
        return {};
    }
    return store.ReadString(key, name);
}

void WriteUserValue(std::string_view key, std::string_view name, std::string_view value) {
    TSettingsStore::Instance().WriteString(key, name, value);
}

} // namespace tabulex
