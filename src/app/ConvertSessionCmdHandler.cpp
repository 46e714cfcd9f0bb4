#include "app/ConvertSessionCmdHandler.h"

#include "app/CmdLineProcessor.h"
#include "app/ConvertSessionObjectFactory.h"
#include "run/ConvertStatus.h"
#include "run/LogConvertOutputer.h"
#include "run/SessionExecutor.h"
#include "session/ConvertSession.h"

#include <algorithm>

namespace tabulex {

namespace {

//! The run's outputer, writing through the command line's log so that an unwritable log
//! file falls back to stderr.
class TCmdLineOutputer : public TLogConvertOutputer {
public:
    explicit TCmdLineOutputer(TSafeFileLogAppender& log) : FLog(log) {}
    void Output(const std::string& text) override { FLog.AppendPlain(text); }
    void StatusError(TConvertStatus& status) override { FLog.AppendError(status.ErrorText); }

private:
    TSafeFileLogAppender& FLog;
};

} // namespace

bool TConvertSessionCmdHandler::RunSessionFile(const std::string& sessionFile,
                                               TSafeFileLogAppender& log) {
    std::unique_ptr<TConvertSession> session = FFactory.SessionFromFile(sessionFile);
    return RunSession(*session, sessionFile, log);
}

bool TConvertSessionCmdHandler::RunSession(TConvertSession& session, const std::string& name,
                                           TSafeFileLogAppender& log) {
    TCmdLineOutputer outputer(log);
    std::unique_ptr<TConvertSessionExecutor> executor = FFactory.NewExecutor();
    executor->SetSession(&session);
    executor->SetOutputer(&outputer);
    executor->SetFromCommandLine(true);
    bool ran = executor->Execute();
    if (ran && executor->ItemCount == 0) {
        // Nothing chosen is a mistake in the session, not a successful run.
        log.AppendError("The session " + name + " names no table or query to export.");
        return false;
    }
    const auto& grades = executor->Grades();
    return ran && static_cast<int>(grades.size()) == executor->ItemCount &&
           std::all_of(grades.begin(), grades.end(), [](auto grade) {
               return grade == TConvertSessionExecutor::TGrade::Success;
           });
}

} // namespace tabulex
