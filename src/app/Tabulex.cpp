/*
 * Runs Tabulex on top of TApp. Initialize loads the start settings, then creates the session
 * factory and the source database's factories, publishing each through a static setter. The run
 * then goes either to the command-line processor or to the Windows callback. The factories are
 * owned here by unique pointers, while other code reaches them through the published pointers,
 * which the destructor clears first. The convert factory works on the connection of the source
 * factory's logon.
 */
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
#include <string_view>
#include <vector>

namespace tabulex {

namespace {

// Printed to stdout for -h or --help, and to stderr when no windows are set.
constexpr const char* kUsage =
    "Tabulex exports Microsoft Access databases to files.\n"
    "\n"
    "usage: tabulex database=FILE table=NAME dest=FILE [options]\n"
    "       tabulex database=FILE query=SQL dest=FILE [options]\n"
    "       tabulex database=FILE tables=all|NAME,NAME... destfolder=FOLDER|dest=FILE [options]\n"
    "       tabulex database=FILE list=tables|columns [table=NAME] [format=json]\n"
    "       tabulex session=FILE|workspace=FILE|sql=FILE [database=FILE] [logfile=FILE]\n"
    "\n"
    "One-line exports:\n"
    "  table=NAME          export one table\n"
    "  query=SQL           export the rows of an Access SQL SELECT statement\n"
    "  tables=all|LIST     export all tables, or those listed (comma-separated)\n"
    "  dest=FILE           the output file; dest=- writes to standard output\n"
    "  destfolder=FOLDER   one file per table in FOLDER (with tables=)\n"
    "  format=NAME         csv, tsv, txt, xls, xlsx, xml, json, jsonl, html or sql; by default\n"
    "                      the extension of dest=, else csv\n"
    "  delimiter=TEXT      field delimiter of csv, tsv and txt files (TAB for a tab)\n"
    "  quote=CHAR          quote character of csv, tsv and txt files (none by default)\n"
    "  header=yes|no       a header line in csv, tsv and txt files (no by default)\n"
    "  encoding=NAME       ANSI, UTF-8, UTF-8 + BOM, Unicode or Unicode Big Endian\n"
    "  sheet=NAME          the sheet of xls and xlsx files\n"
    "  dialect=NAME        the target database of sql files (Access, DB2, DBF, MySQL,\n"
    "                      Oracle, PostgreSQL, SQL Server, SQLite)\n"
    "  mode=NAME           Insert, Update, Upsert or Replace statements in sql files\n"
    "  savesession=FILE    also save the export as a session file (.uld, .ulq, .uls, .ula)\n"
    "  list=tables         print the tables and saved queries: name, kind, row count\n"
    "  list=columns        print the columns of table=NAME with their Access types\n"
    "\n"
    "Session runs:\n"
    "  session=FILE        run a session file (.uld, .ulq, .uls, .ula)\n"
    "  workspace=FILE      run every session file listed in FILE, one per line\n"
    "  sql=FILE            run the statements of FILE on the database\n"
    "  source_sql=FILE     run the statements of FILE on the source database\n"
    "  dest_sql=FILE       there is no target database: always reported as an error\n"
    "\n"
    "Every run:\n"
    "  database=FILE       the .mdb or .accdb file (also access_database)\n"
    "  username=TEXT       the user name of its logon (also access_username)\n"
    "  password=TEXT       its database password (also access_password)\n"
    "  access_unicode=True|False  the logon's Unicode option (False when absent)\n"
    "  param:NAME=VALUE    the value of a query parameter\n"
    "  logfile=FILE        append the run's log to FILE (else failures go to stderr)\n"
    "  -h, --help          show this text;  -V, --version  show the version\n"
    "\n"
    "Exit codes: 0 every item succeeded, 1 some item failed or was only partly converted,\n"
    "2 usage or logon error, 3 the log file or another file of the run cannot be written;\n"
    "when several apply, 2 comes before 1 and 1 before 3. A signal ends a run with the\n"
    "signal's usual status.\n";

// True only when the single argument is one of the two spellings, so a help or version flag next
// to other parameters goes to the processor like any other run.
bool Asks(const std::vector<std::string>& arguments, std::string_view shortName,
          std::string_view longName) {
    return arguments.size() == 1 && (arguments[0] == shortName || arguments[0] == longName);
}

} // namespace

TTabulex::TTabulex() = default;

TTabulex::~TTabulex() {
    // The body runs before the members' unique pointers destroy the factories, so clearing here
    // means no published pointer outlives its object.
    TDBConvertObjectFactory::SetSource(nullptr);
    TDBObjectFactory::SetSource(nullptr);
    TSessionObjectFactory::SetCurrent(nullptr);
}

void TTabulex::Initialize() {
    // A command-line run needs no stored user values: it neither reads nor writes them.
    LoadStartSettings(!IsCommandLine());
    FSessionFactory = std::make_unique<TDumpwellSessionObjectFactory>();
    TSessionObjectFactory::SetCurrent(FSessionFactory.get());
    // Comes after LoadStartSettings, since InitDatabases reads the loaded ReadBuffer.
    InitDatabases();
}

void TTabulex::InitDatabases() {
    FSourceDBFactory = std::make_unique<TDBObjectFactory>(SourceDBType);
    // A configured code page is set on the connection before the factory is published; with none,
    // the connection keeps its own.
    if (!ConfiguredCodePage().empty())
        FSourceDBFactory->Logon().Connection().SetCodePageOverride(ConfiguredCodePage());
    TDBObjectFactory::SetSource(FSourceDBFactory.get());
    FSourceConvertFactory = std::make_unique<TDBConvertObjectFactory>();
    // The convert factory gets the address of the logon's connection, which stays valid as long as
    // FSourceDBFactory lives.
    FSourceConvertFactory->SetConnection(&FSourceDBFactory->Logon().Connection());
    FSourceConvertFactory->SetReadBuffer(StartSettings().ReadBuffer);
    TDBConvertObjectFactory::SetSource(FSourceConvertFactory.get());
}

int TTabulex::RunCommandLine() {
    if (Asks(Arguments(), "-h", "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (Asks(Arguments(), "-V", "--version")) {
        std::fputs("tabulex " TABULEX_VERSION "\n", stdout);
        return 0;
    }
    // The processor gets the session factory and the source database factory; its ExitCode, cast
    // to int, becomes the program's status.
    TDBConvertCmdLineProcessor processor(Arguments(), *FSessionFactory, FSourceDBFactory.get());
    processor.Process();
    return static_cast<int>(processor.ExitCode());
}

int TTabulex::RunGui() {
    // Without Windows the usage goes to stderr, and the run still ends with 0.
    if (Windows)
        return Windows(*FSourceDBFactory);
    std::fputs(kUsage, stderr);
    return 0;
}

std::string TTabulex::SystemInfo() const {
    std::string text = TApp::SystemInfo();
    TDbConnection& connection = FSourceDBFactory->Logon().Connection();
    // The format name is added only for a connected source, so before any logon the text is TApp's
    // alone.
    if (connection.Connected())
        text += "\r\nSource DB Version: " + connection.FormatName();
    return text;
}

} // namespace tabulex
