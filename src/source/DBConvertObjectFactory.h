#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"

#include <memory>
#include <string>

namespace tabulex {

class TDateFormatParser;
class TDbConnection;
class TDBReader;

//! Makes the readers of one connection. The application publishes the source one.
class TDBConvertObjectFactory : public TNamed<TDBConvertObjectFactory, TObject> {
public:
    static TDBConvertObjectFactory& Source();
    static bool HasSource();
    static void SetSource(TDBConvertObjectFactory* factory);

    //! The connection the readers use; not owned.
    void SetConnection(TDbConnection* connection) { FConnection = connection; }
    TDbConnection* Connection() const { return FConnection; }
    //! Rows a reader fetches at a time; outside 1..65535 it is 50.
    void SetReadBuffer(int rows);
    std::string ConnectionDBType() const { return "Access"; }

    std::unique_ptr<TDBReader> CreateDataReader() const;
    static std::unique_ptr<TDateFormatParser> CreateDateFormatParser(const std::string& dbType);

private:
    TDbConnection* FConnection = nullptr;
    int FReadBuffer = 50;
};

} // namespace tabulex
