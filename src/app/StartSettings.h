#pragma once

#include <string>
#include <string_view>

namespace tabulex {

//! The global settings read once at start: from config.ini in the program's data folder and
//! from the settings store.
struct TStartSettings {
    //! Rows a database reader fetches at a time, already limited to 1..65535.
    int ReadBuffer = 50;
    std::string DefaultFieldType;
    //! Show the start-task dialog when the main window opens.
    bool ShowLaunch = true;
};

//! Reads config.ini (when it exists) and applies [Regional]; with userValues also
//! "NotShowLaunch", which only the windows need. Settings that cannot be reached give the
//! defaults and a warning on stderr: they never stop a run.
void LoadStartSettings(bool userValues = true);
const TStartSettings& StartSettings();
//! Writes "NotShowLaunch" as -1 (do not show) or 0.
void SaveShowLaunch(bool showLaunch);
//! Reads "NotShowLaunch" now: "True" or a non-zero number (as -1) means do not show.
bool ReadShowLaunch();

//! The text of a value under the program's key; a missing value is created empty.
std::string ReadUserValue(std::string_view key, std::string_view name);
void WriteUserValue(std::string_view key, std::string_view name, std::string_view value);

//! The read buffer of config.ini's keys: "DBRead", else "Unload" when "DBRead" reads 50.
int ReadBufferOf(long long dbRead, long long unload);

} // namespace tabulex
