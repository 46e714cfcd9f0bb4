#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tabulex {

class EDbError;
class TDbConnection;
class TDbQuery;

//! What a script does after a statement failed.
enum class TDbScriptErrorAction {
    Fail,     //!< stop and throw the statement's error (the default)
    Abort,    //!< stop quietly
    Continue, //!< go on with the next statement
};

//! Called when a statement fails, with the statement and its error. The handler may also
//! throw an error of its own, which leaves Execute at once.
using TDbScriptErrorEvent =
    std::function<TDbScriptErrorAction(const std::string& statement, const EDbError& error)>;

//! Runs the statements of a text in order on a connection. A statement that returns rows
//! opens into the data set query (the last such statement stays open there); the others run
//! to their end.
class TDbScript {
public:
    explicit TDbScript(TDbConnection& connection);

    void SetSql(std::string text) { FSql = std::move(text); }
    const std::string& Sql() const { return FSql; }
    //! The query that receives the rows; borrowed. Without one, row statements run through.
    void SetDataSet(TDbQuery* query) { FDataSet = query; }
    TDbQuery* DataSet() const { return FDataSet; }
    void SetOnError(TDbScriptErrorEvent handler) { FOnError = std::move(handler); }

    //! Runs every statement. Throws the failing statement's EDbError unless the error
    //! handler chooses otherwise.
    void Execute();
    //! Stops the running Execute after the current statement (for the error handler).
    void BreakExec() { FBreak = true; }
    //! The statements Execute runs, as split from the text.
    std::vector<std::string> Statements() const;

private:
    void Run(const std::string& statement);

    TDbConnection& FConnection;
    std::string FSql;
    TDbQuery* FDataSet = nullptr;
    TDbScriptErrorEvent FOnError;
    bool FBreak = false;
};

} // namespace tabulex
