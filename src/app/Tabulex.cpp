#include "app/Tabulex.h"

#include "app/CmdLineProcessor.h"
#include "app/DumpwellSessionObjectFactory.h"
#include "app/StartSettings.h"
#include "db/DbConnection.h"
#include "platform/RegionalSettings.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"

#include <cstdio>

namespace tabulex {

namespace {

constexpr const char* kUsage =
    "Tabulex exports Microsoft Access databases to files.\n"
    "\n"
    "usage: tabulex name=value ...\n"
    "  session=FILE        run a session file (.uld, .ulq, .uls, .ula)\n"
    "  workspace=FILE      run every session file listed in FILE, one per line\n"
    "  sql=FILE            run the statements of FILE on the database\n"
    "  source_sql=FILE     run the statements of FILE on the source database\n"
    "  dest_sql=FILE       there is no target database: always reported as an error\n"
    "  database=FILE       the .mdb or .accdb file (also access_database)\n"
    "  username=TEXT       the user name of its logon (also access_username)\n"
    "  password=TEXT       its database password (also access_password)\n"
    "  access_unicode=True|False  the logon's Unicode option (False when absent)\n"
    "  logfile=FILE        append the run's log to FILE\n"
    "\n"
    "Exit codes: 0 every item succeeded, 1 some item failed or was only partly converted,\n"
    "2 usage or logon error, 3 the log file or another file of the run cannot be written;\n"
    "when several apply, 2 comes before 1 and 1 before 3. A signal ends a run with the\n"
    "signal's usual status.\n";

} // namespace

TTabulex::TTabulex() = default;

TTabulex::~TTabulex() {
    TDBConvertObjectFactory::SetSource(nullptr);
    TDBObjectFactory::SetSource(nullptr);
    TSessionObjectFactory::SetCurrent(nullptr);
}

void TTabulex::Initialize() {
    // A command-line run needs no stored user values: it neither reads nor writes them.
    LoadStartSettings(!IsCommandLine());
    FSessionFactory = std::make_unique<TDumpwellSessionObjectFactory>();
    TSessionObjectFactory::SetCurrent(FSessionFactory.get());
    InitDatabases();
}

void TTabulex::InitDatabases() {
    FSourceDBFactory = std::make_unique<TDBObjectFactory>(SourceDBType);
    if (!ConfiguredCodePage().empty())
        FSourceDBFactory->Logon().Connection().SetCodePageOverride(ConfiguredCodePage());
    TDBObjectFactory::SetSource(FSourceDBFactory.get());
    FSourceConvertFactory = std::make_unique<TDBConvertObjectFactory>();
    FSourceConvertFactory->SetConnection(&FSourceDBFactory->Logon().Connection());
    FSourceConvertFactory->SetReadBuffer(StartSettings().ReadBuffer);
    TDBConvertObjectFactory::SetSource(FSourceConvertFactory.get());
}

int TTabulex::RunCommandLine() {
    TDBConvertCmdLineProcessor processor(Arguments(), *FSessionFactory, FSourceDBFactory.get());
    processor.Process();
    return static_cast<int>(processor.ExitCode());
}

int TTabulex::RunGui() {
    if (Windows)
        return Windows(*FSourceDBFactory);
    std::fputs(kUsage, stderr);
    return 0;
}

std::string TTabulex::SystemInfo() const {
    std::string text = TApp::SystemInfo();
    TDbConnection& connection = FSourceDBFactory->Logon().Connection();
    if (connection.Connected())
        text += "\r\nSource DB Version: " + connection.FormatName();
    return text;
}

} // namespace tabulex
