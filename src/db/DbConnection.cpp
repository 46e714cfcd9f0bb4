/*
 * Serves an Access file through an in-memory SQLite engine that starts on first use. Each catalog
 * table becomes a temp virtual table keyed by its id, and each saved select, union or crosstab
 * query becomes a temp view built from translated Access SQL. Statements are translated and
 * prepared, then retried while the engine names a missing view or a name that may stand as a
 * parameter; after setup, an authorizer limits the engine to reading. Changes bypass SQLite:
 * ApplyChanges closes everything, locks the file through a page writer, reopens it, runs each
 * statement with undo on failure, commits and reopens, so the catalog is read anew.
 */
#include "db/DbConnection.h"

#include "db/AccessRowChange.h"
#include "db/AccessStructureChange.h"
#include "db/DbError.h"
#include "db/DbQuery.h"
#include "db/DbSqlText.h"
#include "db/MdbVirtualTable.h"
#include "db/accesssql/AccessSql.h"
#include "db/mdb/DbTypeMap.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbPageWriter.h"
#include "db/mdb/MdbTableEditor.h"
#include "db/mdb/SavedQuery.h"
#include "log/Log.h"
#include "platform/Strings.h"

#include <algorithm>
#include <sqlite3.h>

namespace tabulex {

namespace {

// Embedded double quotes are doubled inside the delimiters, so the name a"b becomes "a""b".
std::string QuotedName(const std::string& name) {
    return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

// Once the schema is set up, statements may only read. This also keeps ATTACH (which could
// create files) and PRAGMA away from user SQL.
int Authorize(void*, int action, const char*, const char*, const char*, const char*) {
    // Installed only after CreateTables and CreateViews, whose CREATE statements it would refuse;
    // EnsureView removes it while it adds a view and restores it afterwards. A denial makes
    // prepare fail with SQLITE_AUTH, which PrepareNative reports as read-only.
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
    // Semicolons and blanks are stripped from the end in turn, so "x ; ;" becomes x.
    std::string_view text = Trim(sql);
    while (!text.empty() && text.back() == ';')
        text = Trim(text.substr(0, text.size() - 1));
    return std::string(text);
}

void Execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    // The message from sqlite3_exec is preferred, with the handle's latest error as fallback, and
    // it is freed before the throw.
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
    // Closing here also closes every open query of this connection before the engine goes away.
    Close();
}

void TDbConnection::Open() {
    // Close runs first, so reopening drops the engine, the views and the queries; the engine is
    // started on the next use, not here.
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
    // The given name is kept in FDatabase, which Open and ApplyChanges use as the file to read and
    // change.
    FDatabase = name;
    OpenFile(TMdbFile::OpenImage(std::move(image), name, options));
}

// Only the file and the lists derived from it are reset here; both callers have closed the engine
// through Close before.
void TDbConnection::OpenFile(std::shared_ptr<TMdbFile> file) {
    FFile = std::move(file);
    FWarnings.clear();
    FViews.clear();
    FSavedQueries.clear();
    FBuiltViews.clear();
}

void TDbConnection::EnsureSqlEngine() const {
    // Nothing starts without an open file or once an engine exists; const callers reach the
    // non-const start through the cast.
    if (!FSqlite && FFile)
        const_cast<TDbConnection*>(this)->StartSqlEngine();
}

void TDbConnection::Interrupt() {
    // The counter rises before the lock is taken; the handle is read under the mutex that Close
    // takes before it closes the engine, so sqlite3_interrupt never receives a closed handle.
    ++FInterrupts;
    std::lock_guard lock(FInterruptMutex);
    if (FInterruptible)
        sqlite3_interrupt(FInterruptible);
}

void TDbConnection::StartSqlEngine() {
    try {
        if (sqlite3_open_v2(":memory:", &FSqlite, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            throw EDbError("The SQL engine cannot start: " +
                           std::string(FSqlite ? sqlite3_errmsg(FSqlite) : "out of memory"));
        // Defensive mode is on and the attached-database limit is zero, so no ATTACH can succeed
        // even before the authorizer is in place.
        sqlite3_db_config(FSqlite, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_limit(FSqlite, SQLITE_LIMIT_ATTACHED, 0);
        // The order matters: the module is registered before CreateTables names it, functions and
        // parameters before CreateViews prepares saved queries that use them, and the authorizer
        // comes last.
        FTables = std::make_unique<TMdbVirtualTables>(FFile);
        FTables->Register(FSqlite);
        RegisterAccessFunctions(FSqlite);
        RegisterAccessParameters(FSqlite, FParameterValues.get());
        CreateTables();
        CreateViews();
        sqlite3_set_authorizer(FSqlite, Authorize, nullptr);
        // sqlite3_interrupt reaches only a statement already running; this also stops one
        // that starts after the stop was asked for.
        sqlite3_progress_handler(
            FSqlite, 1000,
            [](void* connection) {
                return static_cast<const TDbConnection*>(connection)->Interrupted() ? 1 : 0;
            },
            this);
        // The handle is published to Interrupt only after every setup step has succeeded.
        std::lock_guard lock(FInterruptMutex);
        FInterruptible = FSqlite;
    } catch (...) {
        // On any failure the half-built engine is closed and its state reset, so the next
        // EnsureSqlEngine starts from scratch; the error is then rethrown.
        if (FSqlite)
            sqlite3_close_v2(FSqlite);
        FSqlite = nullptr;
        FTables.reset();
        FViews.clear();
        FWarnings.clear();
        throw;
    }
}

// One temp virtual table per catalog table, system tables included, with the table's catalog id as
// the module argument. A table that cannot be made is left out with a warning instead of failing
// the whole start.
void TDbConnection::CreateTables() {
    for (const TMdbObject& object : FFile->Catalog().Objects()) {
        if (!object.IsTable())
            continue;
        // SQLite reserves names starting with sqlite_, so such tables are skipped with a warning.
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
        // The definitions are read once for all queries; if they cannot be read, no view is made
        // and only a warning remains.
        definitions = ReadQueryDefRows(*FFile);
    } catch (const EDbError& error) {
        FWarnings.push_back(std::string("Saved queries cannot be read: ") + error.what());
        return;
    }
    for (const TMdbObject& object : FFile->Catalog().Objects()) {
        if (!object.IsQuery() || StartsWithText(object.Name, "~"))
            continue;
        // operator[] yields an empty row list for a query that has no definition rows.
        const std::vector<TQueryDefRow>& rows = definitions[object.Id];
        TDbSavedQuery query;
        query.Name = object.Name;
        query.Kind = SavedQueryKind(rows);
        query.ReturnsRows = SavedQueryReturnsRows(rows);
        // Only row-returning queries go to FViews; an action query is kept with an error and no
        // SQL, so it is never built.
        if (query.ReturnsRows) {
            try {
                query.AccessSql = BuildSavedQuerySql(rows);
            } catch (const std::exception& error) {
                query.Error = error.what();
            }
            FViews.push_back(query.Name);
        } else {
            // Append and Update take the article "an", and the kind is shown in lower case.
            query.Error =
                "it is " +
                std::string(query.Kind == "Append" || query.Kind == "Update" ? "an " : "a ") +
                LowerCase(query.Kind) +
                " query, which changes data; only select, union and crosstab "
                "queries can be read";
        }
        FSavedQueries.push_back(std::move(query));
    }
    // A query may read another one defined after it: repeat while views keep appearing.
    for (bool progress = true; progress;) {
        progress = false;
        for (TDbSavedQuery& query : FSavedQueries) {
            if (!query.ReturnsRows || query.AccessSql.empty() || IsBuilt(query.Name))
                continue;
            try {
                CreateView(query);
                progress = true;
            } catch (const std::exception& error) {
                // The error stays for the report below unless a later pass builds the view, which
                // clears it.
                query.Error = error.what();
            }
        }
    }
    // Failures are explained only after all passes, when it is known which queries remain unbuilt.
    for (TDbSavedQuery& query : FSavedQueries) {
        if (query.ReturnsRows && !query.Error.empty()) {
            query.Error = ExplainViewError(query);
            FWarnings.push_back("Saved query \"" + query.Name + "\" cannot run: " + query.Error);
            TLog::GetLogger().Warn(FWarnings.back());
        }
    }
}

namespace {

// The name an SQLite error message ends with, after prefix ("no such table: X").
bool ErrorNames(const std::string& error, std::string_view prefix, std::string& name) {
    // For "SQL error: no such table: Q2 (statement: ...)" with the prefix "no such table: ", the
    // name is Q2; the name ends at the statement suffix added by this code, if there is one. An
    // empty name counts as not found.
    const std::size_t at = error.find(prefix);
    if (at == std::string::npos)
        return false;
    name = error.substr(at + prefix.size());
    name = name.substr(0, name.find(" (statement: "));
    return !name.empty();
}

} // namespace

// Access names the columns that share a name after their tables ("Orders.Id", "Items.Id").
std::vector<std::string> AccessColumnNames(sqlite3_stmt* statement) {
    const int count = sqlite3_column_count(statement);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        names.push_back(name ? name : "");
    }
    std::vector<std::string> result = names;
    // Only names occurring more than once, compared without case, get a prefix, and only when the
    // engine knows the column's table; expression columns keep their plain name. Two Id columns
    // from Orders and Items become Orders.Id and Items.Id.
    for (int i = 0; i < count; ++i) {
        int same = 0;
        for (int j = 0; j < count; ++j)
            same += SameText(names[i], names[j]) ? 1 : 0;
        const char* table = sqlite3_column_table_name(statement, i);
        if (same > 1 && table)
            result[i] = std::string(table) + "." + names[i];
    }
    return result;
}

void TDbConnection::CreateView(TDbSavedQuery& query) {
    // Up to 100 tries: each translates the saved SQL with the parameters found so far and prepares
    // it. A "no such column" name not yet listed becomes an implicit parameter and the loop tries
    // again; any other error is thrown. On success, the result names and types are stored on the
    // query and the view is created with explicit column names.
    TAccessSqlContext context;
    context.PivotValues = [this](const std::string& sql) { return PivotValues(sql); };
    std::string probe;
    // Translation writes a second query into probe, which ResultTypes prepares to find the types
    // the main statement does not declare.
    context.TypeProbe = &probe;
    // Access asks for a value for every name that is no column: such a name is a parameter,
    // whose value is read when the query runs.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string sql =
            WithoutTrailingSemicolons(TranslateAccessSql(query.AccessSql, context));
        std::string error;
        TSqliteStatementPtr statement = PrepareNativeStatement(sql, error);
        std::string name;
        if (!statement) {
            if (ErrorNames(error, "no such column: ", name) &&
                std::find(context.ImplicitParameters.begin(), context.ImplicitParameters.end(),
                          name) == context.ImplicitParameters.end()) {
                context.ImplicitParameters.push_back(name);
                continue;
            }
            throw EDbError(error);
        }
        std::string columns;
        const std::vector<std::string> names = AccessColumnNames(statement.get());
        for (const std::string& column : names)
            columns += (columns.empty() ? "" : ", ") + QuotedName(column);
        const std::vector<TFieldType> types = ResultTypes(statement.get(), probe, query.AccessSql);
        query.ColumnTypes.clear();
        for (std::size_t i = 0; i < names.size(); ++i)
            query.ColumnTypes.emplace_back(names[i], types[i]);
        // The prepared statement is finalized before the view is created from the same SQL.
        statement.reset();
        // The column list gives the view the names AccessColumnNames made, so a duplicated name
        // reaches readers as Table.Column.
        Execute(FSqlite,
                "CREATE TEMP VIEW " + QuotedName(query.Name) + " (" + columns + ") AS " + sql);
        query.Error.clear();
        // Recording the name is what makes IsBuilt skip the query on later passes and in
        // EnsureView.
        FBuiltViews.push_back(query.Name);
        return;
    }
    throw EDbError("it names too many things that are neither columns nor parameters");
}

// Rewrites SQLite messages in Access terms: a missing table that is a saved query is reported as a
// query that cannot run, another missing name as unknown, and a misplaced aggregate gets its rule;
// other messages pass unchanged.
std::string TDbConnection::ExplainViewError(const TDbSavedQuery& query) const {
    std::string name;
    if (ErrorNames(query.Error, "no such table: ", name)) {
        for (const TDbSavedQuery& other : FSavedQueries)
            if (SameText(other.Name, name))
                return "it reads the saved query \"" + other.Name + "\", which cannot run";
        return "it reads \"" + name +
               "\", which is neither a table nor a saved query of the database";
    }
    if (ErrorNames(query.Error, "misuse of aggregate function ", name))
        return "it uses the aggregate " + name +
               " where none may stand (in WHERE, in GROUP BY or inside another aggregate); "
               "Access refuses it too";
    return query.Error;
}

bool TDbConnection::IsBuilt(const std::string& name) const {
    return std::find(FBuiltViews.begin(), FBuiltViews.end(), name) != FBuiltViews.end();
}

TDbSavedQuery* TDbConnection::FindSavedQuery(std::string_view name) {
    for (TDbSavedQuery& query : FSavedQueries)
        if (SameText(query.Name, name))
            return &query;
    return nullptr;
}

// A query that could not be made a view at opening (it needed parameter values, or read one
// that did) is tried again when a statement reads it.
bool TDbConnection::EnsureView(const std::string& name, int depth) {
    TDbSavedQuery* query = FindSavedQuery(name);
    // depth caps the chain of views built for one another at 32 levels; an already built view
    // returns false, as there is nothing to add.
    if (!query || !query->ReturnsRows || query->AccessSql.empty() || depth > 32)
        return false;
    if (IsBuilt(query->Name))
        return false;
    // At most 32 tries, each either building the view or first building the one missing view it
    // names.
    for (int attempt = 0; attempt < 32; ++attempt) {
        try {
            // The authorizer would deny CREATE TEMP VIEW, so it is removed for the build and
            // restored on both success and failure.
            sqlite3_set_authorizer(FSqlite, nullptr, nullptr);
            CreateView(*query);
            sqlite3_set_authorizer(FSqlite, Authorize, nullptr);
            return true;
        } catch (const std::exception& error) {
            sqlite3_set_authorizer(FSqlite, Authorize, nullptr);
            query->Error = error.what();
            std::string missing;
            // Only a missing table that is itself a saved query that can be built lets the loop
            // try again; any other error is explained and ends with false.
            if (!ErrorNames(query->Error, "no such table: ", missing) ||
                !EnsureView(missing, depth + 1)) {
                query->Error = ExplainViewError(*query);
                return false;
            }
        }
    }
    return false;
}

// Runs the SQL a crosstab translation asks for and turns the first column of each row into a
// literal for the generated SQL and a heading for its result column. NULL becomes the literal NULL
// under the heading <>, and integers keep their text for both. A float's literal has 17
// significant digits, enough to read back as the same double; other values are quoted with doubled
// single quotes, so it's becomes 'it''s'.
std::vector<TPivotValue> TDbConnection::PivotValues(const std::string& sqliteSql) {
    std::string error;
    TSqliteStatementPtr statement = PrepareNativeStatement(sqliteSql, error);
    if (!statement)
        throw EDbError(error);
    std::vector<TPivotValue> values;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        TPivotValue value;
        sqlite3_value* cell = sqlite3_column_value(statement.get(), 0);
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        switch (sqlite3_value_type(cell)) {
        case SQLITE_NULL:
            value.Literal = "NULL";
            value.Heading = "<>";
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            char* literal = sqlite3_mprintf("%!.17g", sqlite3_column_double(statement.get(), 0));
            value.Literal = sqlite3_value_type(cell) == SQLITE_INTEGER ? text : literal;
            sqlite3_free(literal);
            value.Heading = text;
            break;
        }
        default:
            value.Heading = text ? text : "";
            value.Literal = "'" + ReplaceAll(value.Heading, "'", "''") + "'";
        }
        values.push_back(std::move(value));
    }
    // Any end other than SQLITE_DONE, an interruption included, is an error.
    if (rc != SQLITE_DONE)
        throw EDbError(sqlite3_errmsg(FSqlite));
    return values;
}

// Unlike PrepareNative, this reports failure through error and a null result, for callers that
// inspect the message.
TSqliteStatementPtr TDbConnection::PrepareNativeStatement(const std::string& sqliteSql,
                                                          std::string& error) {
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v2(FSqlite, sqliteSql.c_str(),
                                      static_cast<int>(sqliteSql.size()), &statement, nullptr);
    TSqliteStatementPtr result(statement);
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(FSqlite);
        return nullptr;
    }
    return result;
}

void TDbConnection::ApplyChanges(const std::vector<std::string>& statements) {
    CheckConnected();
    // An image held in memory (empty FDatabase) and encrypted files are refused before anything is
    // touched.
    if (FDatabase.empty())
        throw EDbReadOnly("The Access database is held in memory and cannot be changed.");
    if (FFile->IsEncrypted())
        throw EDbReadOnly("The Access database \"" + FDatabase +
                          "\" is encrypted, so it is opened read-only: changing encrypted "
                          "databases is not supported yet.");
    // Reset once and counted across all groups, so after a failure it tells how many statements
    // took effect.
    FAppliedStatements = 0;
    for (std::size_t i = 0; i < statements.size();) {
        // A run of INSERTs shares one change of the file; a DELETE finds its rows in the
        // committed file, and a change of structure leaves a catalog to be read anew, so each
        // of those goes alone.
        std::size_t end = i + 1;
        // With INSERT, INSERT, DELETE, INSERT, the groups are the first two, then the DELETE, then
        // the last INSERT.
        if (IsAccessRowInsert(statements[i]))
            while (end < statements.size() && IsAccessRowInsert(statements[end]))
                ++end;
        ChangeInPlace({statements.begin() + static_cast<std::ptrdiff_t>(i),
                       statements.begin() + static_cast<std::ptrdiff_t>(end)});
        i = end;
    }
}

// Each statement is atomic: one that fails leaves the file as after the one before it.
void TDbConnection::ChangeInPlace(const std::vector<std::string>& statements) {
    // Changed pages wait in memory until the commit; a long run commits part-way so that
    // memory stays bounded.
    constexpr std::size_t kMaxHeldPages = 4096;
    // Holds a statement's error until the pages of the statements before it are committed and the
    // file is reopened.
    std::exception_ptr failure;
    // The file is released first, then read again under the writer's lock, so the catalog and rows
    // match what gets changed.
    Close();
    try {
        // The lock comes first: rows are found in the file as it is while no one else
        // changes it.
        TMdbPageWriter pages(FDatabase);
        Open();
        MdbCheckChangeable(*FFile);
        FChangedRows = 0;
        TAccessRowChange change(*this, pages);
        TAccessStructureChange structure(*this, pages);
        for (const std::string& statement : statements) {
            // Mark sets the point Undo returns to, so a failing statement drops only its own pages
            // while the statements before it are still committed.
            pages.Mark();
            try {
                if (!IsAccessRowChange(statement))
                    structure.Run(statement);
                else
                    FChangedRows += change.Run(statement);
                ++FAppliedStatements;
            } catch (const EDbError&) {
                pages.Undo();
                failure = std::current_exception();
                break;
            }
            // A commit part-way writes everything done so far, so the undo point of a later
            // failure lies after it.
            if (pages.ChangedPages() > kMaxHeldPages)
                pages.Commit();
        }
        // The engine and file are closed before the commit writes the pages, and opened again
        // afterwards so later reads see the changed file.
        Close();
        pages.Commit();
    } catch (const EMdbSimulatedCrash&) {
        // A simulated crash passes on without reopening, leaving the connection closed.
        throw;
    } catch (...) {
        // For any other failure, the connection is reopened on the file as it now stands before
        // the error passes on.
        Open();
        throw;
    }
    Open();
    // The statement's error is rethrown only after the reopen, so the connection stays open.
    if (failure)
        std::rethrow_exception(failure);
}

void TDbConnection::Close() {
    // Queries are closed through a copy of FQueries, so the loop does not depend on the set
    // staying unchanged while each one closes. Interrupt is detached under its mutex before the
    // engine closes; warnings are kept.
    const std::set<TDbQuery*> queries = FQueries;
    for (TDbQuery* query : queries)
        query->Close();
    {
        std::lock_guard lock(FInterruptMutex);
        FInterruptible = nullptr;
    }
    if (FSqlite) {
        sqlite3_close_v2(FSqlite);
        FSqlite = nullptr;
    }
    FTables.reset();
    FFile.reset();
    FViews.clear();
    FSavedQueries.clear();
    FBuiltViews.clear();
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
    // Catalog tables, system ones included, are checked first and then the names Views returns,
    // both compared without regard to case.
    for (const TMdbObject& object : FFile->Catalog().Objects())
        if (object.IsTable() && SameText(object.Name, name))
            return true;
    return std::any_of(Views().begin(), Views().end(),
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
    if (!FFile)
        throw EDbError("The database connection is not open.");
}

TSqliteStatementPtr TDbConnection::Prepare(std::string_view accessSql,
                                           std::vector<TFieldType>* types) {
    CheckConnected();
    EnsureSqlEngine();
    // A nonempty kind from ChangingStatementKind refuses the statement before translation; the
    // authorizer still applies when the statement is prepared.
    const std::string kind = ChangingStatementKind(accessSql);
    if (!kind.empty())
        throw EDbReadOnly("The Access database is opened read-only: " + kind +
                          " statements cannot run (changing Access files is not supported "
                          "yet).");
    TAccessSqlContext context;
    return PrepareTranslated(accessSql, context, types, false);
}

std::vector<std::string> TDbConnection::StatementParameters(std::string_view accessSql) {
    CheckConnected();
    EnsureSqlEngine();
    // Statements that change the file take literal values only; those that are no query at
    // all fail when they run, with their own message.
    if (!ChangingStatementKind(accessSql).empty())
        return {};
    TAccessSqlContext context;
    std::vector<std::string> declared;
    context.DeclaredParameters = &declared;
    try {
        PrepareTranslated(accessSql, context, nullptr, true);
    } catch (const EDbError&) {
        return {};
    }
    std::vector<std::string> names;
    for (const auto* list : {&declared, &context.ImplicitParameters})
        for (const std::string& name : *list)
            if (std::none_of(names.begin(), names.end(),
                             [&](const std::string& known) { return SameText(known, name); }))
                names.push_back(name);
    return names;
}

TSqliteStatementPtr TDbConnection::PrepareTranslated(std::string_view accessSql,
                                                     TAccessSqlContext& context,
                                                     std::vector<TFieldType>* types,
                                                     bool anyNameIsParameter) {
    const std::string shown(accessSql);
    context.PivotValues = [this](const std::string& sql) { return PivotValues(sql); };
    std::string probe;
    context.TypeProbe = &probe;
    // probe and the declared list are cleared each round because translation fills them again. A
    // missing table that is a saved query is built through EnsureView and the round repeats; one
    // that cannot be built is reported with its own error. From round 64 on, and for any other
    // error, the error is thrown.
    for (int attempt = 0;; ++attempt) {
        std::string sql;
        probe.clear();
        if (context.DeclaredParameters)
            context.DeclaredParameters->clear();
        try {
            sql = TranslateAccessSql(accessSql, context);
        } catch (const std::exception& error) {
            throw EDbSqlError(std::string(error.what()) + " (statement: " + shown + ")", shown);
        }
        try {
            TSqliteStatementPtr statement = PrepareNative(sql, accessSql);
            if (types)
                *types = ResultTypes(statement.get(), probe, accessSql);
            return statement;
        } catch (const EDbSqlError& error) {
            const std::string message = error.what();
            std::string name;
            if (attempt < 64 && ErrorNames(message, "no such table: ", name)) {
                if (EnsureView(name, 0))
                    continue;
                if (const TDbSavedQuery* query = FindSavedQuery(name))
                    throw EDbSqlError("Saved query \"" + query->Name + "\" cannot run: " +
                                          query->Error + " (statement: " + shown + ")",
                                      shown);
            }
            // A name that is no column is a parameter when a value was given for it.
            if (attempt < 64 && ErrorNames(message, "no such column: ", name) &&
                (anyNameIsParameter || FParameterValues->Find(name)) &&
                std::find(context.ImplicitParameters.begin(), context.ImplicitParameters.end(),
                          name) == context.ImplicitParameters.end()) {
                context.ImplicitParameters.push_back(name);
                continue;
            }
            throw;
        }
    }
}

TSqliteStatementPtr TDbConnection::PrepareNative(const std::string& sqliteSql,
                                                 std::string_view shownAs) {
    CheckConnected();
    EnsureSqlEngine();
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(FSqlite, sqliteSql.c_str(),
                                      static_cast<int>(sqliteSql.size()), &statement, &tail);
    TSqliteStatementPtr result(statement);
    const std::string shown(shownAs);
    // A denial by the authorizer comes back as SQLITE_AUTH and is reported as read-only; a null
    // statement with SQLITE_OK means the text held no statement.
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
    // Text after the first statement is allowed only when SplitSqlStatements finds no statement in
    // it.
    if (tail && !Trim(std::string_view(tail)).empty() &&
        !SplitSqlStatements(std::string_view(tail)).empty())
        throw EDbSqlError("Only one statement can run at a time; run several through a script "
                          "(statement: " +
                              shown + ").",
                          shown);
    return result;
}

// A column's type comes from SQL, never from the look of its first values: a text that
// reads as a date may be followed by texts that do not.
std::vector<TFieldType> TDbConnection::ResultTypes(sqlite3_stmt* statement,
                                                   const std::string& probeSql,
                                                   std::string_view accessSql) {
    // Declared types of the result columns come first. The probe is prepared only when some types
    // remain unknown, and it is used only when it has the same column count, matched by position;
    // a probe column whose name starts with kAccessTypeMarker carries its type in the rest of the
    // name, otherwise its declared type counts.
    const int count = sqlite3_column_count(statement);
    std::vector<TFieldType> types(static_cast<std::size_t>(count), ftUnknown);
    bool missing = false;
    for (int i = 0; i < count; ++i) {
        if (const char* declared = sqlite3_column_decltype(statement, i))
            types[static_cast<std::size_t>(i)] = FieldTypeOfDeclared(declared);
        missing = missing || types[static_cast<std::size_t>(i)] == ftUnknown;
    }
    if (missing && !probeSql.empty()) {
        std::string error;
        TSqliteStatementPtr probe = PrepareNativeStatement(probeSql, error);
        if (probe && sqlite3_column_count(probe.get()) == count)
            for (int i = 0; i < count; ++i) {
                TFieldType& type = types[static_cast<std::size_t>(i)];
                if (type != ftUnknown)
                    continue;
                const char* name = sqlite3_column_name(probe.get(), i);
                const char* declared = sqlite3_column_decltype(probe.get(), i);
                if (name && name[0] == kAccessTypeMarker)
                    type = FieldTypeOfDeclared(name + 1);
                else if (declared)
                    type = FieldTypeOfDeclared(declared);
                // Max of an AutoNumber is a plain number: the table no longer makes it.
                if (type == ftAutoInc)
                    type = ftInteger;
            }
    }
    // Last, a plain select from one saved query takes the types still unknown from that query's
    // recorded column types, matched by name without regard to case.
    const TDbSimpleSelect select = ParseSimpleSelect(accessSql);
    const TDbSavedQuery* view = select.Valid ? FindSavedQuery(select.Table) : nullptr;
    if (!view)
        return types;
    // A saved query read as it is: its expression columns keep the types its SQL gives them.
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        TFieldType& type = types[static_cast<std::size_t>(i)];
        for (const auto& [column, columnType] : view->ColumnTypes)
            if (type == ftUnknown && name && SameText(column, name))
                type = columnType;
    }
    return types;
}

} // namespace tabulex
