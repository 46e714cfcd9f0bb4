#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"

#include <string>

namespace tabulex {

//! Runs a text of one or more SQL statements on a connection.
class TSqlExecutor : public TNamed<TSqlExecutor, TObject> {
public:
    //! Runs every statement in order; the first failing one raises its error.
    virtual bool Execute(const std::string& sql) = 0;
};

} // namespace tabulex
