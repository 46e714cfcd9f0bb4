// Reading speed of the Access layer: the raw cursor, a plain table query (read straight from
// the table), the same rows through SQLite, and mdb-export on the same table as a subprocess
// writing to /dev/null. Also a join of two large tables, which the hash index keeps linear.
// Usage: bench_mdb [rows of the generated tables, default 200000]
#include "BenchDatabase.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace tabulex;

// Bytes read, kept so that the reading is not optimised away.
volatile std::size_t gSink = 0;

using bench::FixturesDir;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct TResult {
    double Wall = 0;
    double Cpu = 0;
    std::int64_t Rows = 0;
};

// Runs body (which returns the rows it read) until at least minSeconds of wall time passed.
TResult Measure(const std::function<std::int64_t()>& body, double minSeconds = 0.3) {
    TResult result;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    do {
        result.Rows += body();
        result.Wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (result.Wall < minSeconds);
    result.Cpu = CpuSeconds() - cpu;
    return result;
}

TResult MeasureMdbExport(const std::string& file, const std::string& table, std::int64_t rows) {
    TResult result;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ChildCpuSeconds();
    do {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execl("/usr/bin/mdb-export", "mdb-export", file.c_str(), table.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        result.Rows += rows;
        result.Wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (result.Wall < 0.3);
    result.Cpu = ChildCpuSeconds() - cpu;
    return result;
}

void Print(const char* what, const TResult& r, const TResult* reference = nullptr) {
    const double rows = static_cast<double>(std::max<std::int64_t>(r.Rows, 1));
    std::printf("  %-28s %12.0f rows/s  %8.3f us CPU/row", what, rows / r.Wall, r.Cpu / rows * 1e6);
    if (reference && reference->Cpu > 0)
        std::printf("  %5.2fx less CPU than mdb-export",
                    (reference->Cpu / static_cast<double>(reference->Rows)) / (r.Cpu / rows));
    std::printf("\n");
}

std::int64_t ReadCursor(const std::shared_ptr<TMdbFile>& file, const std::string& table) {
    auto definition = file->Table(table);
    TMdbCursor cursor(file, definition);
    const int columns = static_cast<int>(definition->Columns().size());
    std::int64_t rows = 0;
    std::size_t bytes = 0;
    while (cursor.Next()) {
        ++rows;
        for (int c = 0; c < columns; ++c)
            if (!cursor.IsNull(c))
                bytes += cursor.Text(c).size();
    }
    gSink = gSink + bytes;
    return rows;
}

std::int64_t ReadQuery(TDbConnection& connection, const std::string& sql) {
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    std::int64_t rows = 0;
    std::size_t bytes = 0;
    for (; !query.Eof(); query.Next(), ++rows)
        for (int i = 0; i < query.FieldCount(); ++i)
            if (!query.IsNull(i))
                bytes += query.AsText(i).size();
    gSink = gSink + bytes;
    return rows;
}

void BenchTable(const std::string& path, const std::string& table) {
    auto file = TMdbFile::Open(path, {});
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    const std::int64_t rows = ReadCursor(file, table);
    std::printf("%s [%s]: %lld rows\n", std::filesystem::path(path).filename().c_str(),
                table.c_str(), static_cast<long long>(rows));
    const TResult reference = MeasureMdbExport(path, table, rows);
    Print("mdb-export (subprocess)", reference);
    Print("raw cursor", Measure([&] { return ReadCursor(file, table); }), &reference);
    Print("query, read from the table",
          Measure([&] { return ReadQuery(connection, "SELECT * FROM [" + table + "]"); }),
          &reference);
    Print("query through SQLite",
          Measure([&] { return ReadQuery(connection, "SELECT * FROM [" + table + "] WHERE 1=1"); }),
          &reference);
}

} // namespace

int main(int argc, char** argv) {
    const std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 200000;
    const std::filesystem::path fixtures = FixturesDir();
    std::printf("Largest fixture tables (a few rows each: mostly start-up cost)\n");
    BenchTable((fixtures / "V2019/extdate.accdb").string(), "Table1");
    BenchTable((fixtures / "V2010/complex.accdb").string(), "Table1");
    BenchTable((fixtures / "V2003/test.mdb").string(), "Table1");

    std::printf("\nGenerated tables (written by the program's Access writer to temporary "
                "files)\n");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_mdb_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"bench.mdb", "bench.accdb"}) {
        bench::WriteBenchDatabase(dir / name, rows);
        BenchTable((dir / name).string(), "Bench");
    }

    const std::string path = (dir / "bench.accdb").string();
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    const auto start = std::chrono::steady_clock::now();
    const double cpu = CpuSeconds();
    TDbQuery join(connection);
    join.SetSql("SELECT count(*) FROM Bench a JOIN Bench b ON b.Id = a.Id");
    join.Open();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("\nJoin of two %lld-row tables on an equality: %s rows in %.2f s (%.2f s CPU)\n",
                static_cast<long long>(rows), std::string(join.AsText(0)).c_str(), wall,
                CpuSeconds() - cpu);
    connection.Close();
    std::filesystem::remove_all(dir);
    return 0;
}
