#include "db/DbConnection.h"

#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "db/MdbVirtualTable.h"
#include "db/accesssql/AccessSql.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/SavedQuery.h"
#include "log/Log.h"
#include "platform/Strings.h"

#include <algorithm>
#include <sqlite3.h>

namespace tabulex {

namespace {

std::string QuotedName(const std::string& name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// Once the schema is set up, statements may only read. This also keeps ATTACH (which could
// create files) and PRAGMA away from user SQL.
int Authorize(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

std::string WithoutTrailingSemicolons(std::string_view sql) {
    std::string_view text = Trim(sql);
    while (!text.empty() && text.back() == ';')
        text = Trim(text.substr(0, text.size() - 1));
    return std::string(text);
}

void Execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errmsg(db);
        sqlite3_free(error);
        throw EDbError(message);
    }
}

} // namespace

void TSqliteStatementCloser::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

TDbConnection::TDbConnection() = default;

TDbConnection::~TDbConnection() {
    Close();
}

void TDbConnection::Open() {
    Close();
    TMdbFile::TOptions options;
    options.Password = FPassword;
    options.CodePage = FCodePage;
    options.CodePageOverridesFile = FCodePageOverridesFile;
    OpenFile(TMdbFile::Open(FDatabase, options));
}

void TDbConnection::OpenImage(std::string image, const std::string& name) {
    Close();
    TMdbFile::TOptions options;
    options.Password = FPassword;
    options.CodePage = FCodePage;
    options.CodePageOverridesFile = FCodePageOverridesFile;
    FDatabase = name;
    OpenFile(TMdbFile::OpenImage(std::move(image), name, options));
}

void TDbConnection::OpenFile(std::shared_ptr<TMdbFile> file) {
    FFile = std::move(file);
    FWarnings.clear();
    FViews.clear();
    try {
        if (sqlite3_open_v2(":memory:", &FSqlite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw EDbError("The SQL engine cannot start: " +
                           std::string(FSqlite ? sqlite3_errmsg(FSqlite) : "out of memory"));
        sqlite3_db_config(FSqlite, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_limit(FSqlite, SQLITE_LIMIT_ATTACHED, 0);
        FTables = std::make_unique<TMdbVirtualTables>(FFile);
        FTables->Register(FSqlite);
        RegisterAccessFunctions(FSqlite);
        CreateTables();
        CreateViews();
        sqlite3_set_authorizer(FSqlite, Authorize, nullptr);
    } catch (...) {
        Close();
        throw;
    }
}

void TDbConnection::CreateTables() {
    for (const TMdbObject& object : FFile->Catalog().Objects()) {
        if (!object.IsTable())
            continue;
        if (StartsWithText(object.Name, "sqlite_")) {
            FWarnings.push_back("Table \"" + object.Name +
                                "\" cannot be queried: SQL reserves names starting with sqlite_.");
            continue;
        }
        try {
            Execute(FSqlite, "CREATE VIRTUAL TABLE temp." + QuotedName(object.Name) + " USING " +
                                 TMdbVirtualTables::ModuleName + "(" + std::to_string(object.Id) +
                                 ")");
        } catch (const EDbError& error) {
            FWarnings.push_back("Table \"" + object.Name + "\" cannot be read: " + error.what());
        }
    }
}

void TDbConnection::CreateViews() {
    std::map<std::int32_t, std::vector<TQueryDefRow>> definitions;
    try {
        definitions = ReadQueryDefRows(*FFile);
    } catch (const EDbError& error) {
        FWarnings.push_back(std::string("Saved queries cannot be read: ") + error.what());
        return;
    }
    struct TPending {
        const TMdbObject* Object;
        std::string Error;
    };
    std::vector<TPending> pending;
    for (const TMdbObject& object : FFile->Catalog().Objects())
        if (object.IsQuery() && !StartsWithText(object.Name, "~"))
            pending.push_back({&object, {}});
    // A query may read another one: repeat while views keep appearing.
    for (bool progress = true; progress && !pending.empty();) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end();) {
            try {
                const std::string accessSql = BuildSavedQuerySql(definitions[it->Object->Id]);
                const std::string kind = ChangingStatementKind(accessSql);
                if (!kind.empty())
                    throw EDbError("it is an action query (" + kind + ")");
                const std::string sql = WithoutTrailingSemicolons(TranslateAccessSql(accessSql));
                Execute(FSqlite, "CREATE TEMP VIEW " + QuotedName(it->Object->Name) + " AS " + sql);
                FViews.push_back(it->Object->Name);
                it = pending.erase(it);
                progress = true;
            } catch (const std::exception& error) {
                it->Error = error.what();
                ++it;
            }
        }
    }
    for (const TPending& failed : pending) {
        FWarnings.push_back("Saved query \"" + failed.Object->Name +
                            "\" is not available: " + failed.Error);
        TLog::GetLogger().Warn(FWarnings.back());
    }
}

void TDbConnection::Close() {
    const std::set<TDbQuery*> queries = FQueries;
    for (TDbQuery* query : queries)
        query->Close();
    if (FSqlite) {
        sqlite3_close_v2(FSqlite);
        FSqlite = nullptr;
    }
    FTables.reset();
    FFile.reset();
    FViews.clear();
}

std::vector<std::string> TDbConnection::Tables() const {
    return FFile ? FFile->Catalog().UserTables() : std::vector<std::string>();
}

std::vector<std::string> TDbConnection::SystemTables() const {
    std::vector<std::string> names;
    if (FFile)
        for (const TMdbObject& object : FFile->Catalog().Objects())
            if (object.IsTable() && object.IsSystem())
                names.push_back(object.Name);
    return names;
}

bool TDbConnection::HasTableOrView(std::string_view name) const {
    if (!FFile)
        return false;
    for (const TMdbObject& object : FFile->Catalog().Objects())
        if (object.IsTable() && SameText(object.Name, name))
            return true;
    return std::any_of(FViews.begin(), FViews.end(),
                       [&](const std::string& view) { return SameText(view, name); });
}

std::string TDbConnection::FormatName() const {
    return FFile ? FFile->Header().FormatName() : std::string();
}

TMdbFile& TDbConnection::File() const {
    CheckConnected();
    return *FFile;
}

void TDbConnection::CheckConnected() const {
    if (!FSqlite)
        throw EDbError("The database connection is not open.");
}

TSqliteStatementPtr TDbConnection::Prepare(std::string_view accessSql) {
    CheckConnected();
    const std::string kind = ChangingStatementKind(accessSql);
    if (!kind.empty())
        throw EDbReadOnly("The Access database is opened read-only: " + kind +
                          " statements cannot run (changing Access files is not supported "
                          "yet).");
    std::string sql;
    try {
        sql = TranslateAccessSql(accessSql);
    } catch (const std::exception& error) {
        throw EDbSqlError(std::string(error.what()) + " (statement: " + std::string(accessSql) +
                              ")",
                          std::string(accessSql));
    }
    return PrepareNative(sql, accessSql);
}

TSqliteStatementPtr TDbConnection::PrepareNative(const std::string& sqliteSql,
                                                 std::string_view shownAs) {
    CheckConnected();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(FSqlite, sqliteSql.c_str(),
                                      static_cast<int>(sqliteSql.size()), &statement, &tail);
    TSqliteStatementPtr result(statement);
    const std::string shown(shownAs);
    if (rc == SQLITE_AUTH)
        throw EDbReadOnly("The Access database is opened read-only: the statement would change "
                          "it (statement: " +
                          shown + ").");
    if (rc != SQLITE_OK)
        throw EDbSqlError("SQL error: " + std::string(sqlite3_errmsg(FSqlite)) +
                              " (statement: " + shown + ")",
                          shown);
    if (!statement)
        throw EDbSqlError("The statement is empty.", shown);
    if (tail && !Trim(std::string_view(tail)).empty() &&
        !SplitSqlStatements(std::string_view(tail)).empty())
        throw EDbSqlError("Only one statement can run at a time; run several through a script "
                          "(statement: " +
                              shown + ").",
                          shown);
    return result;
}

} // namespace tabulex
