#include "log/Log.h"

#include "log/LogFiles.h"
#include "platform/Strings.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace tabulex {

namespace {

std::size_t CountChars(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// Byte offset where the last `chars` characters of text begin.
std::size_t OffsetOfLastChars(std::string_view text, std::size_t chars) {
    std::size_t offset = text.size();
    while (offset > 0 && chars > 0) {
        --offset;
        if ((static_cast<unsigned char>(text[offset]) & 0xC0) != 0x80)
            --chars;
    }
    return chars == 0 ? offset : 0;
}

// Splits at CR LF only, so that joining the lines again gives back the same text.
std::vector<std::string> SplitAtLineEnds(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(pos));
            break;
        }
        lines.emplace_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

struct TRegistry {
    std::mutex Lock;
    std::vector<std::unique_ptr<TLogger>> Loggers;
    TLogger* Global = nullptr;
};

// Never destroyed: code that runs during static destruction may still log.
TRegistry& Registry() {
    static TRegistry* registry = [] {
        auto* created = new TRegistry;
        created->Loggers.push_back(std::make_unique<TLogger>("Global"));
        created->Global = created->Loggers.back().get();
        return created;
    }();
    return *registry;
}

} // namespace

std::string_view LogLevelPrefix(TLogLevel level) {
    switch (level) {
    case TLogLevel::Info:
        return "[info]\t";
    case TLogLevel::Warn:
        return "[warn]\t";
    case TLogLevel::Error:
        return "[error]\t";
    case TLogLevel::Fatal:
        return "[fatal]\t";
    default:
        return "[debug]\t";
    }
}

TFileLogAppender::TFileLogAppender(std::string fileName, TLogLevel minLevel)
    : FileName(std::move(fileName)) {
    MinLevel = minLevel;
}

void TFileLogAppender::Append(const std::string& line) {
    if (!FileName.empty())
        AppendLogLine(FileName, line);
}

TMemoryLogAppender::TMemoryLogAppender(std::int32_t maxChars, TLogLevel minLevel)
    : MaxChars(maxChars) {
    MinLevel = minLevel;
}

void TMemoryLogAppender::Append(const std::string& line) {
    std::string entry = LogTimeStamp();
    entry += '\t';
    entry += line;
    std::lock_guard lock(FLock);
    FLines.push_back(std::move(entry));
    if (MaxChars <= 0)
        return;
    // Measuring the text costs a pass over all of it, so it happens once per thousand lines.
    if (AddCount <= 999) {
        ++AddCount;
        return;
    }
    AddCount = 0;
    std::string text = TextLocked();
    auto limit = static_cast<std::size_t>(MaxChars);
    if (CountChars(text) <= limit)
        return;
    std::size_t offset = OffsetOfLastChars(text, limit > 6 ? limit - 6 : 0);
    FLines = SplitAtLineEnds("......" + text.substr(offset));
}

std::string TMemoryLogAppender::TextLocked() const {
    std::size_t size = 0;
    for (const std::string& line : FLines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : FLines)
        text.append(line).append("\r\n");
    return text;
}

std::string TMemoryLogAppender::Text() const {
    std::lock_guard lock(FLock);
    return TextLocked();
}

void TMemoryLogAppender::ClearLines() {
    std::lock_guard lock(FLock);
    FLines.clear();
}

std::vector<std::string> TMemoryLogAppender::Lines() const {
    std::lock_guard lock(FLock);
    return FLines;
}

bool TMemoryLogAppender::HasLines() const {
    std::lock_guard lock(FLock);
    return !FLines.empty();
}

void TLogger::AddAppender(TLogAppender* appender) {
    if (!appender)
        return;
    std::lock_guard lock(FLock);
    FAppenders.push_back(appender);
    FAppenderCount.store(FAppenders.size(), std::memory_order_relaxed);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    std::lock_guard lock(FLock);
    std::erase(FAppenders, appender);
    FAppenderCount.store(FAppenders.size(), std::memory_order_relaxed);
}

std::vector<TLogAppender*> TLogger::Appenders() const {
    std::lock_guard lock(FLock);
    return FAppenders;
}

bool TLogger::AnyAppenderAt(TLogLevel level) const {
    std::lock_guard lock(FLock);
    return std::any_of(FAppenders.begin(), FAppenders.end(),
                       [level](const TLogAppender* a) { return a->MinLevel <= level; });
}

void TLogger::Log(TLogLevel level, std::string_view text) {
    std::lock_guard lock(FLock);
    std::string line;
    std::exception_ptr first;
    // By index: an appender that logs from Append may add to the list (the lock is recursive).
    for (std::size_t i = 0; i < FAppenders.size(); ++i) {
        TLogAppender* appender = FAppenders[i];
        if (appender->MinLevel > level)
            continue;
        if (line.empty())
            line.append(LogLevelPrefix(level)).append(EscapeControls(text));
        try {
            appender->Append(line);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

TLogger& TLog::GetLogger() {
    return *Registry().Global;
}

TLogger& TLog::GetLogger(std::string_view name) {
    TRegistry& registry = Registry();
    if (name.empty() || name == "Global")
        return *registry.Global;
    std::lock_guard lock(registry.Lock);
    for (const auto& logger : registry.Loggers)
        if (SameText(logger->Name(), name))
            return *logger;
    registry.Loggers.push_back(std::make_unique<TLogger>(std::string(name)));
    return *registry.Loggers.back();
}

} // namespace tabulex
