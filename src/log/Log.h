#pragma once

// Interim logger interface; the full logging unit replaces this file.
#include <cstdint>
#include <string_view>

namespace tabulex {

enum class TLogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

class TLogger {
public:
    bool IsEnabled(TLogLevel) const { return false; }
    void Log(TLogLevel, std::string_view) {}
    void Debug(std::string_view text) { Log(TLogLevel::Debug, text); }
    void Info(std::string_view text) { Log(TLogLevel::Info, text); }
    void Warn(std::string_view text) { Log(TLogLevel::Warn, text); }
    void Error(std::string_view text) { Log(TLogLevel::Error, text); }
};

class TLog {
public:
    static TLogger& GetLogger(std::string_view name = "Global") {
        static TLogger logger;
        return logger;
    }
};

} // namespace tabulex
