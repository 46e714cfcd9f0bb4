#pragma once

#include "platform/ClassName.h"
#include "source/SqlExecutor.h"

#include <memory>
#include <string>

namespace tabulex {

class TDbConnection;

//! Runs a text of statements on the Access connection, one after the other. A statement
//! that returns rows is read to its end and its row count logged; CREATE, DROP, INSERT and
//! DELETE statements change the file (TDbConnection::ApplyChanges), each on its own; the
//! first failing statement ends the run with its message.
class TUniSqlExecutor : public TNamed<TUniSqlExecutor, TSqlExecutor> {
public:
    void SetConnection(TDbConnection* connection) { FConnection = connection; }
    bool Execute(const std::string& sql) override;

    bool Succeeded = false;

private:
    TDbConnection* FConnection = nullptr;
};

} // namespace tabulex
