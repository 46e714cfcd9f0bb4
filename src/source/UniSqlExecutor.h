#pragma once

#include "platform/ClassName.h"
#include "source/SqlExecutor.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TDbConnection;

//! Runs a text of statements on the Access connection, one after the other. A statement
//! that returns rows is read to its end and its row count logged; CREATE, DROP, INSERT, UPDATE and
//! DELETE statements change the file (TDbConnection::ApplyChanges), each on its own except
//! runs of INSERT ... VALUES, which share one change; the first failing statement ends the
//! run with its message and line, the file as after the statement before it.
class TUniSqlExecutor : public TNamed<TUniSqlExecutor, TSqlExecutor> {
public:
    void SetConnection(TDbConnection* connection) { FConnection = connection; }
    bool Execute(const std::string& sql) override;

    bool Succeeded = false;

private:
    void Change(const std::vector<std::string>& statements, const std::vector<std::size_t>& lines,
                std::size_t begin, std::size_t end);
    void Query(const std::string& statement, std::size_t line);

    TDbConnection* FConnection = nullptr;
};

} // namespace tabulex
