#include "e2e/E2eMariaDb.h"
#include "e2e/E2ePostgres.h"
#include "platform/Strings.h"

#include <gtest/gtest.h>
#include <memory>

namespace tabulex::test::e2e {
namespace {

[[maybe_unused]] const auto* const PostgresEnvironment =
    ::testing::AddGlobalTestEnvironment(new TE2ePostgresEnvironment);
[[maybe_unused]] const auto* const MariaDbEnvironment =
    ::testing::AddGlobalTestEnvironment(new TE2eMariaDbEnvironment);

//! The databases the SQL scripts are loaded from: the end-to-end fixtures (Date/Time
//! Extended values with their fractions among them) and the values database (NULL and empty
//! texts, texts beyond ASCII, binary values).
std::vector<std::string> SqlFixtures() {
    std::vector<std::string> files = E2eFixtures();
    files.push_back(ValuesDatabase().string());
    return files;
}

bool IsBinary(TFieldType type) {
    return type == ftBlob || type == ftVarBytes || type == ftBytes || type == ftGraphic ||
           type == ftTypedBinary;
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

//! One step of a load: a script file to run, or a table to dump into a CSV file (the
//! columns of Select, named as the table's).
struct TStep {
    std::filesystem::path Script;
    std::string Table;
    std::filesystem::path Csv;
    std::string Select = "*";
    std::string Values; //!< the same columns without their names
    std::vector<std::string> Columns;
};

TStep Script(const std::filesystem::path& file) {
    TStep step;
    step.Script = file;
    return step;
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
    //! The type of a table's key column; texts may need a bounded type there.
    virtual std::string KeyColumnType(TFieldType type) const { return ColumnType(type); }
    //! An expression giving a binary column's bytes as upper-case hex, as the CSV export
    //! writes them.
    virtual std::string Hex(const std::string& column) const { return "hex(" + column + ")"; }

    //! Dumps every column of the table into csv, binary columns as hex.
    TStep Dump(const TE2eTable& table, const std::filesystem::path& csv) const {
        TStep step;
        step.Table = table.Name;
        step.Csv = csv;
        step.Select.clear();
        for (std::size_t i = 0; i < table.Columns.size(); ++i) {
            const std::string column = QuoteIdentifier(table.Columns[i]);
            const std::string value = IsBinary(table.Types[i]) ? Hex(column) : column;
            step.Select += (i ? ", " : "") + value + " AS " + column;
            step.Values += (i ? ", " : "") + value;
        }
        step.Columns = table.Columns;
        return step;
    }

    //! A script that drops and creates the table with a column type for each field type;
    //! the first column is the primary key when keyed.
    std::filesystem::path CreateTable(const std::filesystem::path& work, const TE2eTable& table,
                                      bool keyed) {
        std::string sql = "drop table if exists " + QuoteIdentifier(table.Name) +
                          ";\ncreate table " + QuoteIdentifier(table.Name) + " (";
        for (std::size_t i = 0; i < table.Columns.size(); ++i)
            sql += (i ? ", " : "") + QuoteIdentifier(table.Columns[i]) + " " +
                   (keyed && i == 0 ? KeyColumnType(table.Types[i]) + " primary key"
                                    : ColumnType(table.Types[i]));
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
        if (IsBinary(type))
            return "BLOB";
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
                commands += ".headers on\n.mode csv\n.once '" + step.Csv.string() + "'\nselect " +
                            step.Select + " from " + QuoteIdentifier(step.Table) +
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
        if (IsBinary(type))
            return "bytea";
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
                arguments += " -c " + Sh("\\copy (select " + step.Select + " from " +
                                         QuoteIdentifier(step.Table) + ") to '" +
                                         step.Csv.string() + "' with (format csv, header)");
        }
        auto [status, output] = FServer.Psql(arguments);
        return status == 0 && output.empty() ? ""
                                             : "psql " + std::to_string(status) + ": " + output;
    }
    std::string Value(const std::string& query) override {
        return TrimLine(FServer.Psql("-A -t -c " + Sh(query)).second);
    }
    std::string Hex(const std::string& column) const override {
        return "upper(encode(" + column + ", 'hex'))";
    }

private:
    const TE2ePostgres& FServer;
};

class TMariaDbTarget : public TTarget {
public:
    explicit TMariaDbTarget(const TE2eMariaDb& server) : FServer(server) {}
    std::string DBType() const override { return "MySQL"; }
    std::string ColumnType(TFieldType type) const override {
        const std::string cls = ValueClass(type);
        if (IsBinary(type))
            return "longblob";
        return cls == "bool"      ? "boolean"
               : cls == "int"     ? "bigint"
               : cls == "float"   ? "double"
               : cls == "decimal" ? "decimal(65,30)"
               : cls == "date"    ? "datetime(6)"
                                  : "longtext";
    }
    //! A key cannot be a whole long text.
    std::string KeyColumnType(TFieldType type) const override {
        const std::string type_ = ColumnType(type);
        return type_ == "longtext" ? "varchar(255)" : type_;
    }
    std::string Run(const std::vector<TStep>& steps) override {
        for (const TStep& step : steps) {
            auto [status, output] =
                step.Script.empty() ? DumpTable(step) : FServer.Client("< " + Sh(step.Script));
            if (status != 0 || !output.empty())
                return "mariadb " + std::to_string(status) + ": " + output;
        }
        return "";
    }
    std::string Value(const std::string& query) override {
        std::string value = TrimLine(FServer.Client("-N -e " + Sh(query)).second);
        std::replace(value.begin(), value.end(), '\t', '|');
        return value;
    }

private:
    //! The client prints each row as one JSON array (no escapes of its own with --raw);
    //! Python writes them as CSV, NULL as an empty field.
    std::pair<int, std::string> DumpTable(const TStep& step) {
        std::string header = "[";
        for (std::size_t i = 0; i < step.Columns.size(); ++i)
            header += (i ? ", \"" : "\"") + JsonEscaped(step.Columns[i]) + "\"";
        header += "]";
        const char* const toCsv =
            "import csv, json, sys\n"
            "from decimal import Decimal\n"
            "w = csv.writer(open(sys.argv[2], 'w', encoding='utf-8', newline=''))\n"
            "w.writerow(json.loads(sys.argv[1]))\n"
            "for line in sys.stdin.read().split('\\n'):\n"
            "    if line:\n"
            "        w.writerow(['' if v is None else str(v)\n"
            "                    for v in json.loads(line, parse_float=Decimal)])\n";
        const auto script = step.Csv.string() + ".py";
        WriteBytes(script, toCsv);
        auto [status, output] = FServer.Client(
            "-N --raw -e " +
            Sh("select json_array(" + step.Values + ") from " + QuoteIdentifier(step.Table)) +
            " > " + Sh(step.Csv.string() + ".json"));
        if (status != 0)
            return {status, output};
        return Shell(std::string(E2ePython()) + " " + Sh(script) + " " + Sh(header) + " " +
                     Sh(step.Csv.string()) + " < " + Sh(step.Csv.string() + ".json"));
    }
    static std::string JsonEscaped(const std::string& text) {
        std::string out;
        for (char c : text)
            out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return out;
    }

    const TE2eMariaDb& FServer;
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
                            Script(sql / (table.Name + ".sql")), target.Dump(table, inserted),
                            Script(replace / (table.Name + ".sql")),
                            Script(replace / (table.Name + ".sql")), target.Dump(table, replaced)}),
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
                                Script(folder / (table.Name + ".sql")), target.Dump(table, dump)}),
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
    TABULEX_NEEDS_FIXTURES();
    TTempDir work;
    TSqliteTarget target(work / "load.sqlite");
    InsertScriptsLoad(target, work.Path());
}

TEST(ExportSql, UpdateAndUpsertScriptsChangeExactlyTheirRowsInSqlite) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir work;
    TSqliteTarget target(work / "load.sqlite");
    UpdateAndUpsertChangeTheirRows(target, work.Path());
}

TEST(ExportSql, InsertScriptsLoadIntoPostgresWithTheCsvValues) {
    TABULEX_NEEDS_FIXTURES();
    E2E_REQUIRE_POSTGRES(server);
    TTempDir work;
    TPostgresTarget target(server);
    InsertScriptsLoad(target, work.Path());
}

TEST(ExportSql, UpdateAndUpsertScriptsChangeExactlyTheirRowsInPostgres) {
    TABULEX_NEEDS_FIXTURES();
    E2E_REQUIRE_POSTGRES(server);
    TTempDir work;
    TPostgresTarget target(server);
    UpdateAndUpsertChangeTheirRows(target, work.Path());
}

TEST(ExportSql, InsertScriptsLoadIntoMariaDbWithTheCsvValues) {
    TABULEX_NEEDS_FIXTURES();
    E2E_REQUIRE_MARIADB(server);
    TTempDir work;
    TMariaDbTarget target(server);
    InsertScriptsLoad(target, work.Path());
}

TEST(ExportSql, UpdateAndUpsertScriptsChangeExactlyTheirRowsInMariaDb) {
    TABULEX_NEEDS_FIXTURES();
    E2E_REQUIRE_MARIADB(server);
    TTempDir work;
    TMariaDbTarget target(server);
    UpdateAndUpsertChangeTheirRows(target, work.Path());
}

//! Loads the values table into the target (after the statements of before, in the same
//! session) and gives, for each ID, the query's values joined by "|".
std::vector<std::string> LoadValues(TTarget& target, const std::filesystem::path& work,
                                    const std::string& before, const std::string& query,
                                    std::string* script = nullptr) {
    TE2eExport done;
    ExportFixture(work, ValuesDatabase().string(), "Sql", SqlKeys(target, "Insert"), done);
    if (::testing::Test::HasFatalFailure())
        return {};
    const TE2eTable& table = done.Tables.at(0);
    if (script)
        *script = ReadBytes(done.Output / (table.Name + ".sql"));
    EXPECT_EQ(target.Run({Script(target.CreateTable(work, table, false)),
                          Script(target.ScriptOf(work, before)),
                          Script(done.Output / (table.Name + ".sql"))}),
              "");
    std::vector<std::string> rows;
    for (int id = 1; id <= 5; ++id)
        rows.push_back(target.Value(query + " where \"ID\" = " + std::to_string(id)));
    return rows;
}

//! NULL stays NULL and an empty text stays empty in every target (the CSV export cannot
//! tell them apart, so the loaded values are asked for directly).
void NullAndEmptyTextsStayApart(TTarget& target, const std::filesystem::path& work) {
    const std::vector<std::string> rows = LoadValues(
        target, work, "-- nothing before\n",
        "select case when \"Txt\" is null then 'null' when \"Txt\" = '' then 'empty' else "
        "'text' end, case when \"Memo\" is null then 'null' when \"Memo\" = '' then 'empty' "
        "else 'text' end, case when \"Bin\" is null then 'null' else 'bytes' end from "
        "\"Values\"");
    EXPECT_EQ(rows,
              (std::vector<std::string>{"text|text|bytes", "empty|empty|bytes", "null|null|null",
                                        "text|text|bytes", "text|text|null"}));
}

TEST(ExportSql, NullAndEmptyTextsStayApartInSqlite) {
    TABULEX_NEEDS_FIXTURES();
    TTempDir work;
    TSqliteTarget target(work / "load.sqlite");
    NullAndEmptyTextsStayApart(target, work.Path());
}

TEST(ExportSql, NullAndEmptyTextsStayApartInPostgres) {
    TABULEX_NEEDS_FIXTURES();
    E2E_REQUIRE_POSTGRES(server);
    TTempDir work;
    TPostgresTarget target(server);
    NullAndEmptyTextsStayApart(target, work.Path());
}

TEST(ExportSql, NullAndEmptyTextsStayApartInMariaDb) {
    TABULEX_NEEDS_FIXTURES();
    E2E_REQUIRE_MARIADB(server);
    TTempDir work;
    TMariaDbTarget target(server);
    NullAndEmptyTextsStayApart(target, work.Path());
}

TEST(ExportSql, ATimeInADaylightSavingGapLoadsUnchangedIntoPostgres) {
    TABULEX_NEEDS_FIXTURES();
    // 2006-04-02 02:30 does not exist in New York: a time with zone would move to 03:30.
    E2E_REQUIRE_POSTGRES(server);
    TTempDir work;
    TPostgresTarget target(server);
    std::string script;
    const std::vector<std::string> rows =
        LoadValues(target, work.Path(), "SET TIME ZONE 'America/New_York';\n",
                   "select to_char(\"Stamp\", 'YYYY-MM-DD HH24:MI:SS') from \"Values\"", &script);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[4], "2006-04-02 02:30:00");
    EXPECT_EQ(rows[0], "2020-01-02 03:04:05");
    EXPECT_NE(script.find("(to_timestamp('2006-04-02 02:30:00'||' +00','YYYY-MM-DD HH24:MI:SS "
                          "TZH') at time zone 'UTC')"),
              std::string::npos);
}

TEST(ExportSql, AnUpdateByAKeyATableLacksFailsThatTableAndWritesNothing) {
    TABULEX_NEEDS_FIXTURES();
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
