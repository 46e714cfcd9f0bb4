#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"

#include <memory>
#include <string>

namespace tabulex {

class TDBDictionary;
class TDBLogon;
class TSqlExecutor;

//! The objects of one database type: the logon with its connection, the metadata dictionary
//! and an SQL executor. The application publishes the source database's factory.
class TDBObjectFactory : public TNamed<TDBObjectFactory, TObject> {
public:
    explicit TDBObjectFactory(const std::string& dbType);
    ~TDBObjectFactory() override;

    static TDBObjectFactory& Source();
    static bool HasSource();
    static void SetSource(TDBObjectFactory* factory);

    const std::string& DBType() const { return FDBType; }
    TDBDictionary& Dictionary() { return *FDictionary; }
    TDBLogon& Logon() { return *FLogon; }
    TSqlExecutor& SqlExecutor() { return *FSqlExecutor; }

private:
    std::string FDBType;
    std::unique_ptr<TDBLogon> FLogon;
    std::unique_ptr<TDBDictionary> FDictionary;
    std::unique_ptr<TSqlExecutor> FSqlExecutor;
};

} // namespace tabulex
