#pragma once

#include "db/accesssql/AccessSql.h"
#include "model/FieldType.h"
#include "platform/Strings.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tabulex {

class TDbQuery;

//! The column names of a prepared statement as Access gives them: columns that share a name
//! take their table's name before it ("Orders.Id", "Items.Id").
std::vector<std::string> AccessColumnNames(sqlite3_stmt* statement);

//! A saved query of the database file.
struct TDbSavedQuery {
    std::string Name;
    //! "Select", "Union", "Crosstab", "Append", "Update", "Delete", "Make-table",
    //! "Data-definition" or "Pass-through".
    std::string Kind;
    bool ReturnsRows = false; //!< select, union and crosstab queries; the others change data
    std::string AccessSql;    //!< its text, rebuilt from the file; empty when that failed
    std::string Error;        //!< why it cannot run now; empty when it is a view
    //! The view's columns with the type each has by its SQL (ftUnknown where only the
    //! values can tell); empty until the view is made.
    std::vector<std::pair<std::string, TFieldType>> ColumnTypes;
};
class TMdbFile;
class TMdbVirtualTables;

//! Finalizes an SQLite statement.
struct TSqliteStatementCloser {
    void operator()(sqlite3_stmt* statement) const;
};
using TSqliteStatementPtr = std::unique_ptr<sqlite3_stmt, TSqliteStatementCloser>;

//! A connection to one Access database file. Opening reads the file's catalog and makes an
//! embedded SQLite database in which every Access table is a read-only virtual table and
//! every saved SELECT query a view, so that queries run real SQL over the Access data. The
//! file is never changed. Not for use from several threads at once.
class TDbConnection {
public:
    TDbConnection();
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    //! The .mdb or .accdb file.
    void SetDatabase(std::string path) { FDatabase = std::move(path); }
    const std::string& Database() const { return FDatabase; }
    //! The Access user name; kept and reported, not checked (there is no workgroup file).
    void SetUserName(std::string name) { FUserName = std::move(name); }
    const std::string& UserName() const { return FUserName; }
    //! The database password; needed for a Jet4 file that has one.
    void SetPassword(std::string password) { FPassword = std::move(password); }
    const std::string& Password() const { return FPassword; }
    //! Code page of Jet3 (Access 97) text when the file does not name one; default CP1252.
    void SetCodePage(std::string codePage) { FCodePage = std::move(codePage); }
    //! A code page the user named: Jet3 text is read in it whatever the file declares.
    void SetCodePageOverride(std::string codePage) {
        FCodePage = std::move(codePage);
        FCodePageOverridesFile = true;
    }
    const std::string& CodePage() const { return FCodePage; }
    //! Options of the driver ("UseUnicode", "DriverVersion", ...), kept and given back. They
    //! change nothing: text is always Unicode and every file version is read alike.
    void SetSpecificOption(std::string_view name, std::string_view value) {
        FSpecificOptions.Set(name, value);
    }
    const std::string& SpecificOption(std::string_view name) const {
        return FSpecificOptions.Value(name);
    }

    //! Opens the database. Throws EDbFileNotFound, EDbNotAccessFile, EDbDamaged,
    //! EDbEncrypted or EDbWrongPassword; the connection stays closed then.
    void Open();
    //! Opens a database image held in memory; name stands for the file in messages.
    void OpenImage(std::string image, const std::string& name);
    //! Closes the queries still open on the connection, then the database.
    void Close();
    bool Connected() const { return FFile != nullptr; }
    //! Stops the work running on another thread: its statement or table read fails with
    //! EDbInterrupted soon after, and so does any it starts later, until the next BeginWork.
    //! Safe from any thread.
    void Interrupt();
    //! Starts a unit of work (a job of a worker thread): interrupts asked for earlier no longer
    //! apply. Call it before the work can be seen as running by those who interrupt it, so
    //! that a stop arriving before the work's first statement still stops it.
    void BeginWork() { FWorkStart = FInterrupts.load(); }
    //! True when Interrupt was called since BeginWork.
    bool Interrupted() const { return FInterrupts.load() != FWorkStart.load(); }

    //! User tables in catalog order; no system tables and no ~TMP tables.
    std::vector<std::string> Tables() const;
    //! Saved queries that return rows (select, union, crosstab), in catalog order, also those
    //! that cannot run: reading one of them fails with the reason.
    const std::vector<std::string>& Views() const {
        EnsureSqlEngine();
        return FViews;
    }
    //! Every saved query of the file with its kind, in catalog order.
    const std::vector<TDbSavedQuery>& SavedQueries() const {
        EnsureSqlEngine();
        return FSavedQueries;
    }
    //! Values for the parameters of queries; the command line's win over a session's. They
    //! are read when a statement runs.
    TAccessParameterValues& ParameterValues() { return *FParameterValues; }
    //! System tables (MSys...), which queries may read too.
    std::vector<std::string> SystemTables() const;
    //! True when a table of any kind (user, system, temporary) or a view has this name,
    //! letter case ignored.
    bool HasTableOrView(std::string_view name) const;
    //! What opening skipped: saved queries that cannot run, tables that cannot be read.
    const std::vector<std::string>& Warnings() const {
        EnsureSqlEngine();
        return FWarnings;
    }
    //! "Jet4 (Access 2000-2003)" and the like; empty when closed.
    std::string FormatName() const;

    //! Translates an Access statement and prepares it on the SQLite database. Throws
    //! EDbReadOnly for statements that would change the database and EDbSqlError (with the
    //! statement) for everything SQLite or the translator refuse.
    //! With types, also gives each result column's type by the SQL: the declared type of the
    //! column it reads (Min, Max, First and Last keep their column's type; a saved query
    //! read whole keeps the types of its columns), the type of a date function, date literal
    //! or declared parameter; ftUnknown where only the values can tell.
    TSqliteStatementPtr Prepare(std::string_view accessSql,
                                std::vector<TFieldType>* types = nullptr);
    //! The parameters a statement asks values for before it runs, in order: those its
    //! PARAMETERS clause declares, then every name that is neither a column nor an alias.
    //! Empty for statements that change the file and for those that cannot be prepared.
    std::vector<std::string> StatementParameters(std::string_view accessSql);
    //! Prepares a statement already in SQLite's dialect (count queries and the like).
    TSqliteStatementPtr PrepareNative(const std::string& sqliteSql, std::string_view shownAs);

    //! Runs statements that change the file, in order: DELETE, UPDATE, INSERT ... VALUES,
    //! CREATE TABLE, CREATE INDEX, DROP TABLE, DROP INDEX and SELECT ... INTO change the file's
    //! pages in place, each statement atomic and crash-safe (a rollback journal beside the
    //! file); a run of INSERTs shares one journal, and a failing statement leaves the file as
    //! after the statement before it. The file is opened again after each change; queries
    //! open on it are closed.
    void ApplyChanges(const std::vector<std::string>& statements);
    //! Rows the last in-place change (one statement, or one run of INSERTs) changed.
    std::size_t ChangedRows() const { return FChangedRows; }
    //! How many of the statements the last ApplyChanges was given took effect.
    std::size_t AppliedStatements() const { return FAppliedStatements; }

    // For the classes built on the connection.
    sqlite3* Sqlite() const {
        EnsureSqlEngine();
        return FSqlite;
    }
    TMdbFile& File() const;
    const std::shared_ptr<TMdbFile>& SharedFile() const { return FFile; }
    TMdbVirtualTables& VirtualTables() const {
        EnsureSqlEngine();
        return *FTables;
    }
    //! Throws EDbError when the connection is closed.
    void CheckConnected() const;
    void Attach(TDbQuery* query) { FQueries.insert(query); }
    void Detach(TDbQuery* query) { FQueries.erase(query); }

private:
    void OpenFile(std::shared_ptr<TMdbFile> file);
    void ChangeInPlace(const std::vector<std::string>& statements);
    //! Starts the SQL engine with every table and saved query on first use: a run that
    //! reads tables straight never pays for it.
    void EnsureSqlEngine() const;
    void StartSqlEngine();
    void CreateTables();
    void CreateViews();
    void CreateView(TDbSavedQuery& query);
    bool EnsureView(const std::string& name, int depth);
    std::string ExplainViewError(const TDbSavedQuery& query) const;
    TDbSavedQuery* FindSavedQuery(std::string_view name);
    bool IsBuilt(const std::string& name) const;
    std::vector<TPivotValue> PivotValues(const std::string& sqliteSql);
    TSqliteStatementPtr PrepareNativeStatement(const std::string& sqliteSql, std::string& error);
    //! Translates and prepares; a name that is no column becomes a parameter when a value is
    //! given for it, or always with anyNameIsParameter.
    TSqliteStatementPtr PrepareTranslated(std::string_view accessSql, TAccessSqlContext& context,
                                          std::vector<TFieldType>* types, bool anyNameIsParameter);
    std::vector<TFieldType> ResultTypes(sqlite3_stmt* statement, const std::string& probeSql,
                                        std::string_view accessSql);

    std::string FDatabase;
    std::string FUserName;
    std::string FPassword;
    std::string FCodePage = "CP1252";
    bool FCodePageOverridesFile = false;
    TNameValueList FSpecificOptions;
    std::shared_ptr<TMdbFile> FFile;
    std::unique_ptr<TMdbVirtualTables> FTables;
    sqlite3* FSqlite = nullptr;
    std::vector<std::string> FViews;
    std::vector<TDbSavedQuery> FSavedQueries;
    std::vector<std::string> FBuiltViews;
    std::unique_ptr<TAccessParameterValues> FParameterValues =
        std::make_unique<TAccessParameterValues>();
    std::vector<std::string> FWarnings;
    std::size_t FChangedRows = 0;
    std::size_t FAppliedStatements = 0;
    std::set<TDbQuery*> FQueries;
    std::atomic<std::uint64_t> FInterrupts{0};
    std::atomic<std::uint64_t> FWorkStart{0};
    //! The SQL engine as another thread may interrupt it: set once it runs, cleared before
    //! it closes.
    std::mutex FInterruptMutex;
    sqlite3* FInterruptible = nullptr;
};

} // namespace tabulex
