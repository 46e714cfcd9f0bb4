// Changing an existing Access file in place: the benchmark table of BenchDatabase.h (ROWS rows,
// a primary key and a text index), then a one-row INSERT, a script of 2,500 single-row INSERTs
// run as sql= runs it, a one-row UPDATE, a one-row DELETE, a DELETE of every other row and an
// UPDATE of every row left, each through the connection (rows found by SQL, pages journaled,
// written and synced, the file opened again). Prints the times, the ratios of the large changes
// to reading the table, and the peak memory. Usage: bench_mdb_change [rows, default 1000000]
#include "BenchDatabase.h"
#include "db/DbConnection.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "source/UniSqlExecutor.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace tabulex;
using bench::PeakKb;
using bench::Seconds;

double ReadSeconds(const std::filesystem::path& path) {
    const auto start = std::chrono::steady_clock::now();
    auto file = TMdbFile::Open(path.string(), {});
    TMdbCursor cursor(file, file->Table("Bench"));
    std::size_t bytes = 0;
    while (cursor.Next())
        for (int c = 0; c < 10; ++c)
            bytes += cursor.Text(c).size();
    return Seconds(start) + (bytes == 0 ? 1e-9 : 0.0);
}

// The machine is shared: the processor time of a change tells its own cost apart from waits.
struct TTimed {
    double Wall = 0;
    double Cpu = 0;
};

TTimed Change(TDbConnection& connection, const std::string& statement) {
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    connection.ApplyChanges({statement});
    return {Seconds(start), static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

// 2,500 single-row INSERTs as one script, run the way the sql= option runs it.
double InsertScript(TDbConnection& connection, long rows) {
    std::string script;
    for (long i = 1; i <= 2500; ++i)
        script += "INSERT INTO Bench (Id, Name, Code, Note) VALUES (" +
                  std::to_string(rows + 10 + i) + ", 'script row " + std::to_string(i) + "', 'S" +
                  std::to_string(i) + "', 'a note');\n";
    TUniSqlExecutor executor;
    executor.SetConnection(&connection);
    const auto start = std::chrono::steady_clock::now();
    executor.Execute(script);
    return Seconds(start);
}

void Run(const std::filesystem::path& path, long rows) {
    bench::WriteBenchDatabase(path, rows, true);
    const double read = ReadSeconds(path);
    TDbConnection connection;
    connection.SetDatabase(path.string());
    connection.Open();
    const TTimed insert = Change(connection, "INSERT INTO Bench (Id, Name, Code) VALUES (" +
                                                 std::to_string(rows + 1) + ", 'one', 'ONE')");
    const double script = InsertScript(connection, rows);
    const TTimed update = Change(connection, "UPDATE Bench SET Name = 'changed', Code = 'CHG' "
                                             "WHERE Id = " +
                                                 std::to_string(rows / 3));
    const TTimed one =
        Change(connection, "DELETE FROM Bench WHERE Id = " + std::to_string(rows / 2));
    const TTimed half = Change(connection, "DELETE FROM Bench WHERE Id Mod 2 = 1");
    const double halfRead = ReadSeconds(path);
    const TTimed all = Change(connection, "UPDATE Bench SET Note = 'updated', Name = Name & '!'");
    std::printf("%s: %ld rows\n", path.filename().c_str(), rows);
    std::printf("  read the table          %8.3f s\n", read);
    std::printf(
        "  one-row INSERT          %8.3f s (goal: at most 0.020 s), ratio %.1f, cpu %.3f s\n",
        insert.Wall, insert.Wall / 0.020, insert.Cpu);
    std::printf("  2,500 INSERTs, sql=     %8.3f s (goal: at most 2 s), ratio %.2f\n", script,
                script / 2.0);
    std::printf(
        "  one-row UPDATE          %8.3f s (goal: at most 0.020 s), ratio %.1f, cpu %.3f s\n",
        update.Wall, update.Wall / 0.020, update.Cpu);
    std::printf(
        "  one-row DELETE          %8.3f s (goal: at most 0.020 s), ratio %.1f, cpu %.3f s\n",
        one.Wall, one.Wall / 0.020, one.Cpu);
    std::printf("  DELETE of every other row %6.3f s, %.2f x the read (goal for a full UPDATE: "
                "at most 3)\n",
                half.Wall, half.Wall / read);
    std::printf("  UPDATE of every row left %7.3f s, %.2f x the read of those rows (goal: at most "
                "3), cpu %.3f s\n",
                all.Wall, all.Wall / halfRead, all.Cpu);
    std::printf("  peak memory %ld KB\n", PeakKb());
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tabulex-bench-change-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"bench.mdb", "bench.accdb"})
        Run(dir / name, rows);
    std::filesystem::remove_all(dir);
    return 0;
}
