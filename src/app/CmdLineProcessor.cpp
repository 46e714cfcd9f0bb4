#include "app/CmdLineProcessor.h"

#include "app/ConvertSessionCmdHandler.h"
#include "app/ConvertSessionObjectFactory.h"
#include "log/LogFiles.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/SqlExecutor.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tabulex {

namespace {

//! The lines of a workspace file, decoded like SQL files (byte-order mark, else ANSI);
//! Windows files end their lines with CR LF.
std::vector<std::string> WorkspaceLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string text = DecodeTextBytes(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

} // namespace

TExitCode Worse(TExitCode a, TExitCode b) {
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

TSafeFileLogAppender::TSafeFileLogAppender(std::string fileName) : FFileName(std::move(fileName)) {
    MinLevel = TLogLevel::Info;
}

void TSafeFileLogAppender::Report(const std::exception& error) {
    if (!FFailed)
        std::fprintf(stderr,
                     "tabulex: cannot write the log file \"%s\": %s (%s); "
                     "log lines follow on stderr\n",
                     FFileName.c_str(), error.what(), std::strerror(errno));
    FFailed = true;
}

void TSafeFileLogAppender::AppendPlain(const std::string& text) {
    if (FFileName.empty())
        return;
    if (!FFailed) {
        try {
            AppendLogLine(FFileName, text);
            return;
        } catch (const std::exception& e) {
            Report(e);
        }
    }
    std::fprintf(stderr, "[%s] %s\n", LogTimeStamp().c_str(), text.c_str());
}

void TSafeFileLogAppender::Append(const std::string& line) {
    AppendPlain(line);
}

TCmdLineProcessor::TCmdLineProcessor(std::vector<std::string> arguments,
                                     TConvertSessionObjectFactory& factory)
    : Params(std::move(arguments)), Values(Params), SessionFactory(factory),
      Logger(TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor() {
    if (LogAppender)
        Logger.RemoveAppender(LogAppender.get());
}

void TCmdLineProcessor::Fail(TExitCode code, const std::string& message) {
    Logger.Error(message);
    Raise(code);
    // Without a log file the message would be lost: a script sees it on stderr.
    if (LogFile.empty())
        std::fprintf(stderr, "tabulex: %s\n", message.c_str());
}

bool TCmdLineProcessor::Process() {
    if (Params.empty())
        return false;
    LogFile = NativePath(Values.Value("logfile"));
    LogAppender = std::make_unique<TSafeFileLogAppender>(LogFile);
    Logger.AddAppender(LogAppender.get());
    bool result = false;
    try {
        result = DoProcess();
    } catch (const std::exception& e) {
        Fail(TExitCode::ItemsFailed, e.what());
    }
    if (LogAppender->Failed())
        Raise(TExitCode::IOError);
    return result;
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(std::vector<std::string> arguments,
                                                       TConvertSessionObjectFactory& factory,
                                                       TDBObjectFactory* source)
    : TCmdLineProcessor(std::move(arguments), factory), FSource(source) {}

bool TDBConvertCmdLineProcessor::DoProcess() {
    SessionFile = NativePath(Values.Value("session"));
    if (!Logon())
        return false;
    Workspace = NativePath(Values.Value("workspace"));
    if (!Workspace.empty()) {
        RunWorkspace();
    } else if (!SessionFile.empty()) {
        RunSession(TExitCode::Usage);
    } else if (!(SqlFile = Values.Value("source_sql")).empty()) {
        SqlTarget = "source";
        ExecuteSqlFile();
    } else if (!(SqlFile = Values.Value("dest_sql")).empty()) {
        SqlTarget = "dest";
        ExecuteSqlFile();
    } else if (!(SqlFile = Values.Value("sql")).empty()) {
        SqlTarget = "check";
        ExecuteSqlFile();
    }
    return true;
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!FSource)
        return true;
    bool byParams = false;
    for (const auto& [name, value] : Values.Pairs())
        byParams = byParams || ContainsText(name, "database") || ContainsText(name, "server");
    try {
        TDBLogon& logon = FSource->Logon();
        bool connected = false;
        if (byParams) {
            connected = logon.ConnectFromCommandLine(Values);
        } else if (!SessionFile.empty() && std::filesystem::exists(SessionFile) &&
                   TIniFile(SessionFile).SectionExists("SourceDB")) {
            connected = logon.ConnectFromSessionFile(SessionFile, "SourceDB");
        } else {
            Fail(TExitCode::Usage, "Can not logon Source DB, no cmd params, no ini values.");
            return false;
        }
        if (!connected)
            Fail(TExitCode::Usage, "Can not logon Source DB.");
        return connected;
    } catch (const std::exception& e) {
        Fail(TExitCode::Usage, e.what());
        return false;
    }
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!std::filesystem::exists(Workspace)) {
        Fail(TExitCode::Usage, "workspace file: " + Workspace + " not exists.");
        return;
    }
    Logger.Info(Workspace);
    for (const std::string& line : WorkspaceLines(Workspace)) {
        SessionFile = NativePath(line);
        // A session that cannot even be loaded fails alone; the following ones still run.
        try {
            RunSession(TExitCode::ItemsFailed);
        } catch (const std::exception& e) {
            Fail(TExitCode::ItemsFailed, SessionFile + ": " + e.what());
        }
    }
}

void TDBConvertCmdLineProcessor::RunSession(TExitCode missing) {
    if (!std::filesystem::is_regular_file(SessionFile)) {
        Fail(missing, "session file: " + SessionFile + " not exists.");
        return;
    }
    Logger.Info(SessionFile);
    if (!SessionFactory.IsSessionFile(SessionFile)) {
        Fail(missing, "invalid session file: " + SessionFile);
        return;
    }
    TConvertSessionCmdHandler handler(SessionFactory);
    if (!handler.RunSessionFile(SessionFile, *LogAppender))
        Raise(TExitCode::ItemsFailed);
}

void TDBConvertCmdLineProcessor::ExecuteSqlFile() {
    // The only database is the source; "dest" names one this program does not have.
    TDBObjectFactory* database = SqlTarget == "dest" ? nullptr : FSource;
    if (!database) {
        Fail(TExitCode::Usage,
             "can not execute sql file, check your parameter sql/source_sql/dest_sql.");
        return;
    }
    Logger.Info("start execute sql.");
    try {
        std::ifstream in(NativePath(SqlFile), std::ios::binary);
        if (!in)
            throw std::runtime_error("Cannot open file \"" + SqlFile + "\"");
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        std::string text = DecodeTextBytes(bytes);
        Logger.Info(text);
        database->SqlExecutor().Execute(text);
    } catch (const std::exception& e) {
        Logger.Error(std::string("exception: ") + e.what());
        Raise(TExitCode::ItemsFailed);
    }
    Logger.Info("end execute sql.");
}

} // namespace tabulex
