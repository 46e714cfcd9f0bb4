#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {

//! Log levels; a number outside 1 to 4 formats with the debug prefix.
enum class TLogLevel : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3, Fatal = 4 };

//! "[debug]", "[info]", "[warn]", "[error]" or "[fatal]", followed by a tab.
std::string_view LogLevelPrefix(TLogLevel level);

//! Receives the formatted lines of the loggers it is added to.
class TLogAppender {
public:
    virtual ~TLogAppender() = default;
    //! Lines below this level are not passed to Append.
    TLogLevel MinLevel = TLogLevel::Debug;
    //! line is the level prefix followed by the text.
    virtual void Append(const std::string& line) = 0;
};

//! Appends each line to a file through AppendLogLine; nothing when FileName is empty.
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName = {}, TLogLevel minLevel = TLogLevel::Debug);
    std::string FileName;
    //! Throws EInOutError (log/LogFiles.h) when the file cannot be written.
    void Append(const std::string& line) override;
};

//! Keeps the recent lines in memory, each as LogTimeStamp() + tab + line. With MaxChars set,
//! every thousandth line trims the kept text to "......" + its last MaxChars - 6 characters.
class TMemoryLogAppender : public TLogAppender {
public:
    explicit TMemoryLogAppender(std::int32_t maxChars = 0, TLogLevel minLevel = TLogLevel::Debug);
    //! Size limit of the kept text in characters; 0 means no limit.
    std::int32_t MaxChars = 0;
    //! Lines added since the last size check.
    std::int32_t AddCount = 0;

    void Append(const std::string& line) override;
    //! All kept lines, each followed by CR LF.
    std::string Text() const;
    void ClearLines();
    std::vector<std::string> Lines() const;
    bool HasLines() const;

private:
    std::string TextLocked() const;
    mutable std::mutex FLock;
    std::vector<std::string> FLines;
};

//! A named logger: passes each line to its appenders, which it does not own.
class TLogger {
public:
    explicit TLogger(std::string name) : FName(std::move(name)) {}
    TLogger(const TLogger&) = delete;
    TLogger& operator=(const TLogger&) = delete;

    const std::string& Name() const { return FName; }
    void AddAppender(TLogAppender* appender);
    //! Detaches an appender before its owner frees it.
    void RemoveAppender(TLogAppender* appender);
    std::vector<TLogAppender*> Appenders() const;

    //! Whether a line of this level reaches any appender; cheap, so callers can skip
    //! building texts nobody receives.
    bool IsEnabled(TLogLevel level) const {
        return FAppenderCount.load(std::memory_order_relaxed) != 0 && AnyAppenderAt(level);
    }
    //! Passes prefix + text to every appender whose MinLevel is at most level, in the order
    //! they were added. When appenders throw, the others still get the line and the first
    //! exception is rethrown.
    void Log(TLogLevel level, std::string_view text);
    void Debug(std::string_view text) { LogIfEnabled(TLogLevel::Debug, text); }
    void Info(std::string_view text) { LogIfEnabled(TLogLevel::Info, text); }
    void Warn(std::string_view text) { LogIfEnabled(TLogLevel::Warn, text); }
    void Error(std::string_view text) { LogIfEnabled(TLogLevel::Error, text); }
    void Fatal(std::string_view text) { LogIfEnabled(TLogLevel::Fatal, text); }

private:
    void LogIfEnabled(TLogLevel level, std::string_view text) {
        if (FAppenderCount.load(std::memory_order_relaxed) != 0)
            Log(level, text);
    }
    bool AnyAppenderAt(TLogLevel level) const;

    std::string FName;
    mutable std::recursive_mutex FLock;
    std::vector<TLogAppender*> FAppenders;
    std::atomic<std::size_t> FAppenderCount{0};
};

//! The process-wide registry of loggers. Loggers live until the process ends.
class TLog {
public:
    TLog() = delete;
    //! The logger of that name, created without appenders on first request; names match
    //! without regard to letter case.
    static TLogger& GetLogger(std::string_view name);
    //! The logger "Global".
    static TLogger& GetLogger();
};

//! Shortcut for TLog::GetLogger.
inline TLogger& GetLogger(std::string_view name = "Global") {
    return TLog::GetLogger(name);
}

} // namespace tabulex
