#pragma once

#include "platform/Strings.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tabulex {

class TDbQuery;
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
    bool Connected() const { return FSqlite != nullptr; }

    //! User tables in catalog order; no system tables and no ~TMP tables.
    std::vector<std::string> Tables() const;
    //! Saved SELECT queries that could be made into views, in catalog order.
    const std::vector<std::string>& Views() const { return FViews; }
    //! System tables (MSys...), which queries may read too.
    std::vector<std::string> SystemTables() const;
    //! True when a table of any kind (user, system, temporary) or a view has this name,
    //! letter case ignored.
    bool HasTableOrView(std::string_view name) const;
    //! What opening skipped: saved queries that cannot run, tables that cannot be read.
    const std::vector<std::string>& Warnings() const { return FWarnings; }
    //! "Jet4 (Access 2000-2003)" and the like; empty when closed.
    std::string FormatName() const;

    //! Translates an Access statement and prepares it on the SQLite database. Throws
    //! EDbReadOnly for statements that would change the database and EDbSqlError (with the
    //! statement) for everything SQLite or the translator refuse.
    TSqliteStatementPtr Prepare(std::string_view accessSql);
    //! Prepares a statement already in SQLite's dialect (count queries and the like).
    TSqliteStatementPtr PrepareNative(const std::string& sqliteSql, std::string_view shownAs);

    // For the classes built on the connection.
    sqlite3* Sqlite() const { return FSqlite; }
    TMdbFile& File() const;
    const std::shared_ptr<TMdbFile>& SharedFile() const { return FFile; }
    TMdbVirtualTables& VirtualTables() const { return *FTables; }
    //! Throws EDbError when the connection is closed.
    void CheckConnected() const;
    void Attach(TDbQuery* query) { FQueries.insert(query); }
    void Detach(TDbQuery* query) { FQueries.erase(query); }

private:
    void OpenFile(std::shared_ptr<TMdbFile> file);
    void CreateTables();
    void CreateViews();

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
    std::vector<std::string> FWarnings;
    std::set<TDbQuery*> FQueries;
};

} // namespace tabulex
