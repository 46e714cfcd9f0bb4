#pragma once

#include "log/Log.h"
#include "source/DBLogonOption.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TConvertSessionObjectFactory;
class TDBObjectFactory;
class TDbConnection;
class TOneLineSession;

//! How a command-line run ended, as its exit code tells scripts and schedulers.
enum class TExitCode : int {
    Success = 0,     //!< every item succeeded
    ItemsFailed = 1, //!< some item failed or was only partly converted
    Usage = 2,       //!< bad parameters, missing files or a failed logon
    IOError = 3,     //!< the log file (or another file of the run itself) cannot be written
};

//! The outcome that says more of two: a usage or logon error, then failed items, then an
//! unwritable log.
TExitCode Worse(TExitCode a, TExitCode b);

//! A log appender that falls back to stderr when its file cannot be written, so a run never
//! ends without a trace; the failure is remembered for the exit code.
class TSafeFileLogAppender : public TLogAppender {
public:
    explicit TSafeFileLogAppender(std::string fileName);
    void Append(const std::string& line) override;
    //! Appends a line without level prefix, as the run's outputer does.
    void AppendPlain(const std::string& text);
    //! A failure of the run: into the log, or on stderr when the run has no log file.
    void AppendError(const std::string& text);
    bool Failed() const { return FFailed; }
    const std::string& FileName() const { return FFileName; }

private:
    void Report(const std::exception& error);
    std::string FFileName;
    bool FFailed = false;
};

//! Runs what the name=value parameters ask for, without any window: a session file, the
//! session files of a workspace, or an SQL script, after logging on to the database.
class TCmdLineProcessor {
public:
    TCmdLineProcessor(std::vector<std::string> arguments, TConvertSessionObjectFactory& factory);
    virtual ~TCmdLineProcessor();

    //! Runs; false when nothing ran. The outcome is in ExitCode.
    bool Process();
    TExitCode ExitCode() const { return FExitCode; }

protected:
    virtual bool DoProcess() { return false; }
    //! The files the run reads, as "what" and file name: no output and no log may be one.
    virtual std::vector<std::pair<std::string, std::string>> Inputs() const { return {}; }
    void Fail(TExitCode code, const std::string& message);
    void Raise(TExitCode code) { FExitCode = Worse(FExitCode, code); }

    std::vector<std::string> Params;
    TCommandParams Values;
    std::string LogFile;
    TConvertSessionObjectFactory& SessionFactory;
    TLogger& Logger;
    std::unique_ptr<TSafeFileLogAppender> LogAppender;

private:
    //! False, with the reason said, when the log file is one of the run's inputs.
    bool CheckLogFile();

    TExitCode FExitCode = TExitCode::Success;
};

//! The command line of a database export program: logon, then workspace, session or SQL.
class TDBConvertCmdLineProcessor : public TCmdLineProcessor {
public:
    TDBConvertCmdLineProcessor(std::vector<std::string> arguments,
                               TConvertSessionObjectFactory& factory, TDBObjectFactory* source);

protected:
    bool DoProcess() override;
    std::vector<std::pair<std::string, std::string>> Inputs() const override;

private:
    //! The parameters name no run: a usage error naming the ones it did not understand.
    void NoRun();
    //! A table, a query or tables exported, or the database listed, from parameters alone.
    void RunOneLine();
    void RunOneLineExport(const TOneLineSession& line);
    bool Logon();
    void SetQueryParameters(TDbConnection& connection) const;
    void RunWorkspace();
    //! Runs SessionFile; a file that is missing or no session file ends with code missing.
    void RunSession(TExitCode missing);
    //! The database named by database= (or access_database=); "" when none is.
    std::string DatabaseParameter() const;
    void ExecuteSqlFile();

    TDBObjectFactory* FSource;
    std::string Workspace;
    std::string SessionFile;
    std::string SqlFile;
    std::string SqlTarget;
};

} // namespace tabulex
