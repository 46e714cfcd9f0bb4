/*
 * Registers, for the life of one object, the process-wide factories the application reads, and
 * logs the database factory on to one Access fixture. The constructor sets the session factory,
 * the database source and the conversion source, points the converter at the logon's connection,
 * then connects. The destructor clears the three registrations.
 */
#pragma once

#include "app/DumpwellSessionObjectFactory.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "support/TestSupport.h"

#include <memory>
#include <string>

namespace tabulex::test {

//! The objects the application publishes, logged on to one Access fixture.
class TAccessEnvironment {
public:
    explicit TAccessEnvironment(const std::string& fixture) : FDb("Access") {
        TSessionObjectFactory::SetCurrent(&Factory);
        TDBObjectFactory::SetSource(&FDb);
        // FDb is declared before FConvert, so the connection handed over here outlives the
        // converter that holds it.
        FConvert.SetConnection(&FDb.Logon().Connection());
        TDBConvertObjectFactory::SetSource(&FConvert);
        FDb.Logon().ConnectFromCommandLine(
            TCommandParams({"database=" + Fixture(fixture).string()}));
    }
    ~TAccessEnvironment() {
        TDBConvertObjectFactory::SetSource(nullptr);
        TDBObjectFactory::SetSource(nullptr);
        TSessionObjectFactory::SetCurrent(nullptr);
    }
    TAccessEnvironment(const TAccessEnvironment&) = delete;
    TAccessEnvironment& operator=(const TAccessEnvironment&) = delete;

    TDBObjectFactory& Db() { return FDb; }
    TDumpwellSessionObjectFactory Factory;

private:
    TDBObjectFactory FDb;
    TDBConvertObjectFactory FConvert;
};

} // namespace tabulex::test
