#pragma once

// Readers of Access files written by the tests: access-check (an independent reader that
// also scans every index), mdb-reader (npm) and our own.

#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/DbTestUtil.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace tabulex::dbtest {

inline std::string AccessCheck() {
    const char* configured = std::getenv("TABULEX_ACCESS_CHECK");
    const std::string tool =
        configured
            ? configured
            : (FixturesDir() / ".." / ".." / "tools" / "access-check" / "access-check").string();
    if (!std::filesystem::exists(tool) ||
        RunCommand("java -version 2>/dev/null; echo").Output.empty())
        return {};
    return tool;
}

// mdb-reader (npm) lives outside the sources: TABULEX_MDB_READER names a folder holding
// node_modules/mdb-reader, else scripts/setup-mdb-reader.sh's tests/.mdb-reader.
inline std::string MdbReaderDir() {
    const char* configured = std::getenv("TABULEX_MDB_READER");
    const std::string dir =
        configured ? configured : std::string(TABULEX_SOURCE_DIR) + "/tests/.mdb-reader";
    if (!std::filesystem::exists(std::filesystem::path(dir) / "node_modules/mdb-reader"))
        return {};
    return dir;
}

//! Rows of a table as our reader gives them, one line per row, fields joined by '|'.
inline std::vector<std::string> OurRows(const std::string& path, const std::string& sql,
                                        const std::string& password = {}) {
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.SetPassword(password);
    connection.Open();
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    std::vector<std::string> rows;
    for (; !query.Eof(); query.Next()) {
        std::string line;
        for (int f = 0; f < query.FieldCount(); ++f) {
            if (f)
                line += "|";
            line += query.IsNull(f) ? "NULL" : std::string(query.AsText(f));
        }
        rows.push_back(line);
    }
    return rows;
}

//! Runs tests/db/mdb/java/IndexLookup.java on path with the reader inside access-check:
//! every row looked up through every index by its key values. The class is compiled once
//! into the build's test-data folder. Status -1 and no output when Java or the reader is
//! missing.
inline test::TCommandResult IndexLookup(const std::string& path) {
    const std::string tool = AccessCheck();
    if (tool.empty())
        return {};
    const std::filesystem::path folder = std::filesystem::path(tool).parent_path();
    const std::string classPath = (folder / "access-check.jar").string() +
                                  ":/usr/share/java/commons-lang3.jar:/usr/share/java/"
                                  "commons-logging.jar:/usr/share/java/poi.jar";
    const std::filesystem::path classes = std::filesystem::path(TABULEX_TEST_DATA_DIR) / "java";
    if (!std::filesystem::exists(classes / "IndexLookup.class")) {
        // Compiled aside and moved into place, so that tests running at once do not clash.
        const std::filesystem::path aside = classes.string() + "." + std::to_string(::getpid());
        RunCommand(
            "javac -cp " + ShellQuote(classPath) + " -d " + ShellQuote(aside.string()) + " " +
            ShellQuote(std::string(TABULEX_SOURCE_DIR) + "/tests/db/mdb/java/IndexLookup.java"));
        std::error_code ignored;
        std::filesystem::create_directories(classes.parent_path(), ignored);
        std::filesystem::rename(aside, classes, ignored);
        std::filesystem::remove_all(aside, ignored);
    }
    return RunCommand("java -Dorg.apache.commons.logging.Log=org.apache.commons.logging.impl."
                      "NoOpLog -cp " +
                      ShellQuote(classes.string() + ":" + classPath) + " IndexLookup " +
                      ShellQuote(path) + " 2>&1");
}

} // namespace tabulex::dbtest
