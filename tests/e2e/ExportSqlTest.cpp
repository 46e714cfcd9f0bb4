#include "e2e/E2ePostgres.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>
#include <memory>

namespace tabulex::test::e2e {
namespace {

[[maybe_unused]] const auto* const PostgresEnvironment =
    ::testing::AddGlobalTestEnvironment(new TE2ePostgresEnvironment);

//! The databases the SQL scripts are loaded from. Date/Time Extended values with fractions
//! of a second get their SQL literals with the dialects' date-literal work; until then that
//! fixture stays out of the SQL loads.
std::vector<std::string> SqlFixtures() {
    std::vector<std::string> files;
    for (const std::string& file : E2eFixtures())
        if (file != "V2019/extdate.accdb")
            files.push_back(file);
    return files;
}

std::string QuoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string TrimLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

//! One step of a load: a script file to run, or a table to dump into a CSV file.
struct TStep {
    std::filesystem::path Script;
    std::string Table;
    std::filesystem::path Csv;
};

TStep Script(const std::filesystem::path& file) {
    return {file, {}, {}};
}

TStep Dump(const std::string& table, const std::filesystem::path& csv) {
    return {{}, table, csv};
}

//! A real database the scripts are loaded into.
class TTarget {
public:
    virtual ~TTarget() = default;
    //! The "DestDBType" of its scripts.
    virtual std::string DBType() const = 0;
    virtual std::string ColumnType(TFieldType type) const = 0;
    //! Runs the steps in order with one client process, stopping at the first error; empty
    //! when every step ran without error, else what the client said.
    virtual std::string Run(const std::vector<TStep>& steps) = 0;
    //! The values of a query's first row, joined by "|".
    virtual std::string Value(const std::string& query) = 0;
    //! How the loaded values of a table compare with the CSV export (see CompareScript).
    virtual std::string Classes(const TE2eTable& table) const { return ValueClasses(table); }

    //! A script that drops and creates the table with a column type for each field type;
    //! the first column is the primary key when keyed.
    std::filesystem::path CreateTable(const std::filesystem::path& work, const TE2eTable& table,
                                      bool keyed) {
        std::string sql = "drop table if exists " + QuoteIdentifier(table.Name) +
                          ";\ncreate table " + QuoteIdentifier(table.Name) + " (";
        for (std::size_t i = 0; i < table.Columns.size(); ++i)
            sql += (i ? ", " : "") + QuoteIdentifier(table.Columns[i]) + " " +
                   ColumnType(table.Types[i]) + (keyed && i == 0 ? " primary key" : "");
        const auto file = work / ("create-" + std::to_string(++FScripts) + ".sql");
        WriteBytes(file, sql + ");\n");
        return file;
    }
    std::filesystem::path ScriptOf(const std::filesystem::path& work, const std::string& sql) {
        const auto file = work / ("step-" + std::to_string(++FScripts) + ".sql");
        WriteBytes(file, sql);
        return file;
    }

private:
    int FScripts = 0;
};

class TSqliteTarget : public TTarget {
public:
    explicit TSqliteTarget(std::filesystem::path db) : FDb(std::move(db)) {}
    std::string DBType() const override { return "SQLite"; }
    std::string ColumnType(TFieldType type) const override {
        const std::string cls = ValueClass(type);
        return cls == "bool"      ? "BOOLEAN"
               : cls == "int"     ? "INTEGER"
               : cls == "float"   ? "REAL"
               : cls == "decimal" ? "NUMERIC"
               : cls == "date"    ? "TIMESTAMP"
                                  : "TEXT";
    }
    std::string Run(const std::vector<TStep>& steps) override {
        std::string commands;
        for (const TStep& step : steps) {
            if (!step.Script.empty())
                commands += ".read '" + step.Script.string() + "'\n";
            else
                commands += ".headers on\n.mode csv\n.once '" + step.Csv.string() +
                            "'\nselect * from " + QuoteIdentifier(step.Table) +
                            ";\n.mode list\n.headers off\n";
        }
        const auto file = FDb.string() + ".commands";
        WriteBytes(file, commands);
        auto [status, output] = Shell("sqlite3 -bail " + Sh(FDb.string()) + " < " + Sh(file));
        return status == 0 && output.empty() ? ""
                                             : "sqlite3 " + std::to_string(status) + ": " + output;
    }
    std::string Value(const std::string& query) override {
        return TrimLine(Shell("sqlite3 " + Sh(FDb.string()) + " " + Sh(query)).second);
    }
    //! SQLite keeps a decimal as a double: 28-digit values come back with 15 digits.
    std::string Classes(const TE2eTable& table) const override {
        return ReplaceAll(ValueClasses(table), "decimal", "decimal15");
    }

private:
    std::filesystem::path FDb;
};

class TPostgresTarget : public TTarget {
public:
    explicit TPostgresTarget(const TE2ePostgres& server) : FServer(server) {}
    std::string DBType() const override { return "PostgreSQL"; }
    std::string ColumnType(TFieldType type) const override {
        const std::string cls = ValueClass(type);
        if (cls == "int")
            return type == ftLargeint ? "bigint" : type == ftSmallint ? "smallint" : "integer";
        return cls == "bool"      ? "boolean"
               : cls == "float"   ? "double precision"
               : cls == "decimal" ? "numeric"
               : cls == "date"    ? "timestamp"
                                  : "text";
    }
    std::string Run(const std::vector<TStep>& steps) override {
        std::string arguments;
        for (const TStep& step : steps) {
            if (!step.Script.empty())
                arguments += " -f " + Sh(step.Script.string());
            else
                arguments +=
                    " -c " + Sh("\\copy (select * from " + QuoteIdentifier(step.Table) + ") to '" +
                                step.Csv.string() + "' with (format csv, header)");
        }
        auto [status, output] = FServer.Psql(arguments);
        return status == 0 && output.empty() ? ""
                                             : "psql " + std::to_string(status) + ": " + output;
    }
    std::string Value(const std::string& query) override {
        return TrimLine(FServer.Psql("-A -t -c " + Sh(query)).second);
    }

private:
    const TE2ePostgres& FServer;
};

//! The SQL session keys of a target and a mode.
std::string SqlKeys(const TTarget& target, const std::string& mode, const std::string& key = {}) {
    return "DestDBType=" + target.DBType() + "\r\nDestMode=" + mode + "\r\nDestUpdateKey=" + key +
           "\r\n";
}

//! Exports every table of both fixtures as INSERT scripts and loads each into a fresh table
//! of the target: the loaded rows are the rows of the CSV export, value for value. A
//! "Replace" script (no DestMode) empties the table first: loaded twice, the rows are there
//! once.
void InsertScriptsLoad(TTarget& target, const std::filesystem::path& work) {
    TComparisons comparisons(work);
    for (const std::string& fixture : SqlFixtures()) {
        SCOPED_TRACE(fixture);
        TE2eExport done;
        ASSERT_NO_FATAL_FAILURE(
            ExportFixture(work, fixture, "Sql", SqlKeys(target, "Insert"), done));
        const std::string& tag = done.Tag;
        const std::filesystem::path& csv = done.Csv;
        const std::filesystem::path& sql = done.Output;
        const auto replace = work / ("replace-" + tag);
        TE2eRun run =
            ExportTables(work, done.Database, "Sql", done.Tables, replace, SqlKeys(target, ""));
        ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
        for (const TE2eTable& table : done.Tables) {
            SCOPED_TRACE(table.Name);
            const auto inserted = work / (tag + "-" + table.Name + ".insert.csv");
            const auto replaced = work / (tag + "-" + table.Name + ".replace.csv");
            ASSERT_EQ(
                target.Run({Script(target.CreateTable(work, table, false)),
                            Script(sql / (table.Name + ".sql")), Dump(table.Name, inserted),
                            Script(replace / (table.Name + ".sql")),
                            Script(replace / (table.Name + ".sql")), Dump(table.Name, replaced)}),
                "");
            comparisons.Add(tag + " " + table.Name + " insert", "table",
                            csv / (table.Name + ".csv"), inserted, target.Classes(table));
            comparisons.Add(tag + " " + table.Name + " replace", "table",
                            csv / (table.Name + ".csv"), replaced, target.Classes(table));
        }
    }
    comparisons.ExpectAllSame();
}

//! For every fixture table with at least two rows (the key is its first column, the primary
//! key of each such table): a loaded copy loses its lowest key's row, has every other value of
//! its highest key's row set to null and gains a row of its own. The UPDATE script then
//! restores the changed row and nothing else; the upsert script restores the changed row and
//! the lost row, and nothing else.
void UpdateAndUpsertChangeTheirRows(TTarget& target, const std::filesystem::path& work) {
    TComparisons comparisons(work);
    int checked = 0;
    for (const std::string& fixture : SqlFixtures()) {
        SCOPED_TRACE(fixture);
        TE2eExport done;
        ASSERT_NO_FATAL_FAILURE(
            ExportFixture(work, fixture, "Sql", SqlKeys(target, "Insert"), done));
        const std::filesystem::path& database = done.Database;
        const std::string& tag = done.Tag;
        const std::filesystem::path& csv = done.Csv;
        const std::filesystem::path& inserts = done.Output;
        for (const TE2eTable& table : done.Tables) {
            SCOPED_TRACE(table.Name);
            const std::string t = QuoteIdentifier(table.Name);
            const std::string k = QuoteIdentifier(table.Columns[0]);
            const auto create = target.CreateTable(work, table, true);
            const auto load = inserts / (table.Name + ".sql");
            ASSERT_EQ(target.Run({Script(create), Script(load)}), "");
            const std::string counts =
                target.Value("select count(*), count(distinct " + k + ") from " + t);
            const std::size_t bar = counts.find('|');
            ASSERT_NE(bar, std::string::npos) << counts;
            const int rows = std::stoi(counts.substr(0, bar));
            if (rows < 2)
                continue;
            ASSERT_EQ(rows, std::stoi(counts.substr(bar + 1))) << "the first column is a key";
            const std::string range =
                target.Value("select min(" + k + "), max(" + k + ") from " + t);
            const std::string lost = range.substr(0, range.find('|'));
            const std::string changed = range.substr(range.find('|') + 1);
            const bool textKey = ValueClass(table.Types[0]) == "text";
            auto literal = [&](const std::string& value) {
                return textKey ? "'" + value + "'" : value;
            };
            const std::string extra = textKey ? "~extra" : "987654";
            std::string change = "delete from " + t + " where " + k + "=" + literal(lost) +
                                 ";\nupdate " + t + " set ";
            for (std::size_t i = 1; i < table.Columns.size(); ++i)
                change += (i > 1 ? ", " : "") + QuoteIdentifier(table.Columns[i]) + "=null";
            change += " where " + k + "=" + literal(changed) + ";\ninsert into " + t + " (" + k +
                      ") values (" + literal(extra) + ");\n";
            const auto changes = target.ScriptOf(work, change);
            for (const std::string mode : {"Update", "Upsert"}) {
                SCOPED_TRACE(mode);
                const auto folder = work / (LowerCase(mode) + "-" + tag);
                TE2eRun run = ExportTables(work, database, "Sql", {table}, folder,
                                           SqlKeys(target, mode, table.Columns[0]));
                ASSERT_EQ(run.Status, 0) << run.Output << run.Log;
                const auto dump = work / (tag + "-" + table.Name + "-" + mode + ".csv");
                ASSERT_EQ(
                    target.Run({Script(create), Script(load), Script(changes),
                                Script(folder / (table.Name + ".sql")), Dump(table.Name, dump)}),
                    "");
                comparisons.Add(tag + " " + table.Name + " " + mode, "table",
                                csv / (table.Name + ".csv"), dump, target.Classes(table),
                                {table.Columns[0], mode == "Update" ? lost : "<none>", extra});
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no fixture table has rows to update";
    comparisons.ExpectAllSame();
}

TEST(ExportSql, InsertScriptsLoadIntoSqliteWithTheCsvValues) {
    TTempDir work;
    TSqliteTarget target(work / "load.sqlite");
    InsertScriptsLoad(target, work.Path());
}

TEST(ExportSql, UpdateAndUpsertScriptsChangeExactlyTheirRowsInSqlite) {
    TTempDir work;
    TSqliteTarget target(work / "load.sqlite");
    UpdateAndUpsertChangeTheirRows(target, work.Path());
}

TEST(ExportSql, InsertScriptsLoadIntoPostgresWithTheCsvValues) {
    E2E_REQUIRE_POSTGRES(server);
    TTempDir work;
    TPostgresTarget target(server);
    InsertScriptsLoad(target, work.Path());
}

TEST(ExportSql, UpdateAndUpsertScriptsChangeExactlyTheirRowsInPostgres) {
    E2E_REQUIRE_POSTGRES(server);
    TTempDir work;
    TPostgresTarget target(server);
    UpdateAndUpsertChangeTheirRows(target, work.Path());
}

TEST(ExportSql, AnUpdateByAKeyATableLacksFailsThatTableAndWritesNothing) {
    TTempDir work;
    const auto database = Fixture(E2eFixtures().front());
    const auto tables = E2eTables(database);
    ASSERT_GE(tables.size(), 2u);
    const auto folder = work / "update";
    // The first column of the first table is the key; a table without such a column fails.
    const std::string key = tables[0].Columns[0];
    TE2eRun run =
        ExportTables(work.Path(), database, "Sql", tables, folder,
                     "DestDBType=PostgreSQL\r\nDestMode=Update\r\nDestUpdateKey=" + key + "\r\n");
    EXPECT_EQ(run.Status, 1) << "some items failed: " << run.Output;
    EXPECT_TRUE(std::filesystem::exists(folder / (tables[0].Name + ".sql")));
    int failed = 0;
    for (const TE2eTable& table : tables) {
        bool hasKey = false;
        for (const std::string& column : table.Columns)
            hasKey = hasKey || SameText(column, key);
        if (hasKey)
            continue;
        ++failed;
        EXPECT_FALSE(std::filesystem::exists(folder / (table.Name + ".sql"))) << table.Name;
        EXPECT_NE(run.Log.find("The update key " + key + " is not one of the destination columns"),
                  std::string::npos)
            << run.Log;
    }
    EXPECT_GT(failed, 0);
    EXPECT_NE(run.Log.find("Failed (partly) " + std::to_string(failed) + " tables"),
              std::string::npos)
        << run.Log;
}

} // namespace
} // namespace tabulex::test::e2e
