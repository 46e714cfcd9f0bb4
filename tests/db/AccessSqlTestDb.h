/*
 * Wraps an in-memory SQLite database with the Access functions registered. Tests set up tables
 * with plain SQL through Exec and run Access SQL through TranslateAccessSql. Results come back as
 * text rows, column names or a single value. The object owns the handle alone: copying is deleted
 * and the destructor closes it.
 */
#pragma once

#include "db/accesssql/AccessSql.h"

#include <cstdio>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulex::test {

//! An in-memory SQLite database with the Access functions, for running translated SQL.
class TAccessSqlTestDb {
public:
    TAccessSqlTestDb() {
        // Each instance gets its own empty database; if opening fails, the constructor throws
        // before any functions are registered.
        if (sqlite3_open(":memory:", &FDb) != SQLITE_OK)
            throw std::runtime_error("cannot open :memory:");
        RegisterAccessFunctions(FDb);
    }
    ~TAccessSqlTestDb() { sqlite3_close(FDb); }
    TAccessSqlTestDb(const TAccessSqlTestDb&) = delete;
    TAccessSqlTestDb& operator=(const TAccessSqlTestDb&) = delete;

    sqlite3* Handle() const { return FDb; }

    //! Runs plain SQLite statements (table set-up).
    void Exec(const std::string& sql) {
        char* error = nullptr;
        if (sqlite3_exec(FDb, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite may give no message, and then the text is "?". The message is freed before
            // throwing so it does not leak.
            std::string message = error ? error : "?";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }

    //! Translates Access SQL and runs it; rows of cells, Null as "<null>", values joined by '|'.
    std::vector<std::string> Rows(const std::string& accessSql) {
        return RunSqlite(TranslateAccessSql(accessSql));
    }

    //! The one value of a one-row, one-column Access query.
    std::string Value(const std::string& accessSql) {
        const std::vector<std::string> rows = Rows(accessSql);
        // Only the row count is checked; a single row with several columns comes back joined by
        // '|'.
        if (rows.size() != 1)
            throw std::runtime_error("expected one row from " + accessSql);
        return rows[0];
    }

    //! The column names of an Access query's result.
    std::vector<std::string> Columns(const std::string& accessSql) {
        // The statement is prepared but never stepped; the column names are already known once it
        // is prepared.
        sqlite3_stmt* stmt = Prepare(TranslateAccessSql(accessSql));
        std::vector<std::string> names;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            names.push_back(sqlite3_column_name(stmt, i));
        sqlite3_finalize(stmt);
        return names;
    }

    std::vector<std::string> RunSqlite(const std::string& sql) {
        sqlite3_stmt* stmt = Prepare(sql);
        std::vector<std::string> rows;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i)
                    row += '|';
                row += Cell(stmt, i);
            }
            rows.push_back(row);
        }
        // The loop stops on any code other than SQLITE_ROW, and only SQLITE_DONE counts as
        // success. The message is copied before the statement is finalized.
        if (rc != SQLITE_DONE) {
            const std::string message = sqlite3_errmsg(FDb);
            sqlite3_finalize(stmt);
            throw std::runtime_error(message);
        }
        sqlite3_finalize(stmt);
        return rows;
    }

private:
    sqlite3* FDb = nullptr;

    sqlite3_stmt* Prepare(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        // A length of -1 makes SQLite read up to the terminating NUL. The error includes the SQL
        // that failed to prepare.
        if (sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(FDb)) + " in " + sql);
        return stmt;
    }

    static std::string Cell(sqlite3_stmt* stmt, int i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_NULL:
            return "<null>";
        case SQLITE_FLOAT: {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(stmt, i));
            // A real value gets "r" after it, so 2.5 gives "2.5r" and 1.0 gives "1r", which tests
            // can tell from the integer "1".
            return std::string(buf) + "r";
        }
        default:
            // Integers, text and blobs are all read through the text form; the integer 1 gives
            // "1".
            return reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        }
    }
};

} // namespace tabulex::test
