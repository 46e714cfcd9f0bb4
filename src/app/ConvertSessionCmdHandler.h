#pragma once

#include <string>

namespace tabulex {

class TConvertSession;
class TConvertSessionObjectFactory;
class TSafeFileLogAppender;

//! Runs one session file from the command line.
class TConvertSessionCmdHandler {
public:
    explicit TConvertSessionCmdHandler(TConvertSessionObjectFactory& factory) : FFactory(factory) {}

    //! Loads the session, runs every item and reports into the log; true when every item
    //! succeeded.
    bool RunSessionFile(const std::string& sessionFile, TSafeFileLogAppender& log);
    //! Runs a session built in memory; name says what it came from in the log.
    bool RunSession(TConvertSession& session, const std::string& name, TSafeFileLogAppender& log);

private:
    TConvertSessionObjectFactory& FFactory;
};

} // namespace tabulex
