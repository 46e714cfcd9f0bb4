#include "app/CmdLineProcessor.h"

#include "app/ConvertSessionCmdHandler.h"
#include "app/ConvertSessionObjectFactory.h"
#include "app/DatabaseListing.h"
#include "app/OneLineSession.h"
#include "db/DbConnection.h"
#include "log/LogFiles.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "platform/InputFile.h"
#include "platform/OutputFile.h"
#include "platform/Strings.h"
#include "session/ConvertSession.h"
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

// What a run did to its items and its logon tells a script more than a log that could not
// be written (its lines went to stderr), so the codes rank 0 < 3 < 1 < 2.
int Rank(TExitCode code) {
    switch (code) {
    case TExitCode::Success:
        return 0;
    case TExitCode::IOError:
        return 1;
    case TExitCode::ItemsFailed:
        return 2;
    case TExitCode::Usage:
        return 3;
    }
    return 0;
}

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
    return Rank(a) >= Rank(b) ? a : b;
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
    std::fprintf(stderr, "[%s] %s\n", LogTimeStamp().c_str(), EscapeControls(text).c_str());
}

void TSafeFileLogAppender::AppendError(const std::string& text) {
    if (FFileName.empty())
        std::fprintf(stderr, "tabulex: %s\n", EscapeControls(text).c_str());
    else
        AppendPlain(text);
}

void TSafeFileLogAppender::Append(const std::string& line) {
    // Without a log file a script still learns why a run failed.
    const std::size_t tab = line.find('\t');
    if (FFileName.empty() && tab != std::string::npos &&
        (line.starts_with("[error]") || line.starts_with("[fatal]")))
        AppendError(line.substr(tab + 1));
    else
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
    // Before the log is set up (or when it may not be written) the message goes to stderr.
    if (!LogAppender)
        std::fprintf(stderr, "tabulex: %s\n", EscapeControls(message).c_str());
}

bool TCmdLineProcessor::Process() {
    if (Params.empty())
        return false;
    LogFile = NativePath(Values.Value("logfile"));
    TOutputFile::ForgetProtectedInputs();
    for (const auto& [what, file] : Inputs())
        TOutputFile::ProtectInput(file, what);
    if (!CheckLogFile())
        return false;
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

bool TCmdLineProcessor::CheckLogFile() {
    const std::string input = TOutputFile::ProtectedInput(LogFile);
    if (input.empty())
        return true;
    const std::string named = LogFile;
    // Said on stderr only: the log must not be appended to the input it names.
    LogFile.clear();
    Fail(TExitCode::Usage,
         "logfile=" + named + " is " + input + " this run reads; give another log file.");
    return false;
}

TDBConvertCmdLineProcessor::TDBConvertCmdLineProcessor(std::vector<std::string> arguments,
                                                       TConvertSessionObjectFactory& factory,
                                                       TDBObjectFactory* source)
    : TCmdLineProcessor(std::move(arguments), factory), FSource(source) {}

std::string TDBConvertCmdLineProcessor::DatabaseParameter() const {
    const std::string database = Values.Value("access_database");
    return database.empty() ? Values.Value("database") : database;
}

std::vector<std::pair<std::string, std::string>> TDBConvertCmdLineProcessor::Inputs() const {
    std::string database = DatabaseParameter();
    const std::string session = NativePath(Values.Value("session"));
    if (database.empty() && !session.empty() && InputFileProblem(session).empty())
        database = TIniFile(session).ReadString("SourceDB", "Database");
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"the database", NativePath(database)},
        {"the session file", session},
        {"the workspace file", NativePath(Values.Value("workspace"))}};
    for (const char* sql : {"sql", "source_sql", "dest_sql"})
        inputs.emplace_back("the SQL file", NativePath(Values.Value(sql)));
    return inputs;
}

bool TDBConvertCmdLineProcessor::DoProcess() {
    if (TOneLineSession::Applies(Values)) {
        RunOneLine();
        return true;
    }
    SessionFile = NativePath(Values.Value("session"));
    Workspace = NativePath(Values.Value("workspace"));
    bool namesRun = !SessionFile.empty() || !Workspace.empty();
    for (const char* sql : {"sql", "source_sql", "dest_sql"})
        namesRun = namesRun || !Values.Value(sql).empty();
    if (!namesRun) {
        NoRun();
        return false;
    }
    if (!Logon())
        return false;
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

void TDBConvertCmdLineProcessor::NoRun() {
    std::vector<std::string> unknown;
    for (const std::string& argument : Params) {
        const std::string name = argument.substr(0, argument.find('='));
        // Names only: a mistyped password= must not show its value.
        if (!IsCommonParameter(name))
            unknown.push_back(name);
    }
    Fail(TExitCode::Usage,
         "Nothing to run: give session=, workspace=, sql=, table=, query=, tables= or list=" +
             (unknown.empty() ? std::string() : "; not understood: " + Join(unknown, " ")) +
             " (see tabulex --help).");
}

void TDBConvertCmdLineProcessor::RunOneLine() {
    std::unique_ptr<TOneLineSession> line;
    try {
        line = std::make_unique<TOneLineSession>(Params);
    } catch (const EUsageError& e) {
        Fail(TExitCode::Usage, std::string(e.what()) + " (see tabulex --help)");
        return;
    }
    if (DatabaseParameter().empty()) {
        Fail(TExitCode::Usage, "database=FILE is missing: name the Access database to read.");
        return;
    }
    if (!Logon())
        return;
    TDbConnection& connection = FSource->Logon().Connection();
    if (!line->IsListing()) {
        RunOneLineExport(*line);
        return;
    }
    const std::string text = line->List() == "tables"
                                 ? ListTables(connection, line->ListAsJson())
                                 : ListColumns(connection, line->Table(), line->ListAsJson());
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout))
        Fail(TExitCode::IOError, std::string("Cannot write the listing: ") + std::strerror(errno));
}

void TDBConvertCmdLineProcessor::RunOneLineExport(const TOneLineSession& line) {
    TDBLogon& logon = FSource->Logon();
    TIniFile file =
        line.Build(line.AllTables() ? logon.Connection().Tables() : std::vector<std::string>());
    const std::string saveAs = line.SaveSession();
    if (!saveAs.empty()) {
        // The saved session logs on by itself, so that it runs (or is scheduled) alone.
        TAccessDBLogonOption option = logon.Option();
        option.Database = std::filesystem::absolute(option.Database).string();
        option.SaveToIni(file, "SourceDB");
        for (const auto& [name, value] : Values.Pairs())
            if (StartsWithText(name, kParameterPrefix))
                file.WriteString("Parameters", name.substr(kParameterPrefix.size()), value);
        // It may hold the enciphered password: readable by its owner only.
        file.SaveAs(saveAs, 0600);
        Logger.Info("Session saved: " + saveAs);
    }
    std::unique_ptr<TConvertSession> session =
        SessionFactory.SessionFromIni(file, line.Extension());
    TConvertSessionCmdHandler handler(SessionFactory);
    if (!handler.RunSession(*session, saveAs.empty() ? "of the command line" : saveAs,
                            *LogAppender))
        Raise(TExitCode::ItemsFailed);
}

bool TDBConvertCmdLineProcessor::Logon() {
    if (!FSource)
        return true;
    bool byParams = false;
    for (const auto& [name, value] : Values.Pairs())
        byParams = byParams || (!StartsWithText(name, kParameterPrefix) &&
                                (ContainsText(name, "database") || ContainsText(name, "server")));
    try {
        TDBLogon& logon = FSource->Logon();
        bool connected = false;
        if (byParams) {
            connected = logon.ConnectFromCommandLine(Values);
        } else if (!SessionFile.empty() && std::filesystem::exists(SessionFile) &&
                   InputFileProblem(SessionFile).empty() &&
                   TIniFile(SessionFile).SectionExists("SourceDB")) {
            connected = logon.ConnectFromSessionFile(SessionFile, "SourceDB");
        } else {
            Fail(TExitCode::Usage, "Can not logon Source DB, no cmd params, no ini values.");
            return false;
        }
        if (!connected)
            Fail(TExitCode::Usage, "Can not logon Source DB.");
        TOutputFile::ProtectInput(logon.Connection().Database(), "the database");
        SetQueryParameters(logon.Connection());
        return connected;
    } catch (const std::exception& e) {
        Fail(TExitCode::Usage, e.what());
        return false;
    }
}

// "param:NAME=value" gives a query parameter its value for every session of the run.
void TDBConvertCmdLineProcessor::SetQueryParameters(TDbConnection& connection) const {
    TNameValueList& values = connection.ParameterValues().CommandLine;
    for (const auto& [name, value] : Values.Pairs()) {
        const std::string parameter = name.substr(std::min(name.size(), kParameterPrefix.size()));
        if (StartsWithText(name, kParameterPrefix) && !values.Contains(parameter))
            values.Set(parameter, value);
    }
}

void TDBConvertCmdLineProcessor::RunWorkspace() {
    if (!std::filesystem::exists(Workspace)) {
        Fail(TExitCode::Usage, "workspace file: " + Workspace + " not exists.");
        return;
    }
    if (std::string problem = InputFileProblem(Workspace); !problem.empty()) {
        Fail(TExitCode::Usage, "workspace file: " + problem);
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
    if (std::string problem = InputFileProblem(SessionFile); !problem.empty()) {
        Fail(missing, "session file: " + problem);
        return;
    }
    Logger.Info(SessionFile);
    TOutputFile::ProtectInput(SessionFile, "the session file");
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
    if (std::string problem = InputFileProblem(NativePath(SqlFile)); !problem.empty()) {
        Fail(TExitCode::Usage, "sql file: " + problem);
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
