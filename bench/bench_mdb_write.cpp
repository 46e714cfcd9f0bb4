// Writing speed of the Access writer next to the reading speed of our reader on the same file:
// ROWS rows x 10 columns (Long, Text, Double, Currency, Date/Time, Yes/No, Integer, Decimal,
// short Text, Memo) with a primary key on Id and an index on Code, for .mdb and .accdb. Prints rows
// per second both ways and the peak memory after each phase. Also the generator of large files for
// the read benchmarks: with a folder given, the files stay there. Usage: bench_mdb_write [rows,
// default 1000000] [folder to keep the files in]
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDatabaseWriter.h"
#include "db/mdb/MdbFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace tabulex;

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TMdbNewTable BenchTable() {
    using T = TMdbColumnType;
    TMdbNewTable table;
    table.Name = "Bench";
    const std::pair<const char*, T> columns[] = {
        {"Id", T::Long},        {"Name", T::Text}, {"Measure", T::Double}, {"Price", T::Money},
        {"Stamp", T::DateTime}, {"Flag", T::Bool}, {"Small", T::Int},      {"Amount", T::Numeric},
        {"Code", T::Text},      {"Note", T::Memo}};
    for (const auto& [name, type] : columns) {
        TMdbNewColumn column;
        column.Name = name;
        column.Type = type;
        column.Characters = std::string(name) == "Code" ? 10 : 40;
        column.Precision = 12;
        column.Scale = 2;
        table.Columns.push_back(column);
    }
    // A primary key and a text index, as real tables have: their pages are part of the work.
    TMdbNewIndex key;
    key.Name = "PrimaryKey";
    key.Columns = {"Id"};
    key.Primary = true;
    key.Unique = true;
    TMdbNewIndex code;
    code.Name = "ixCode";
    code.Columns = {"Code"};
    table.Indexes = {key, code};
    return table;
}

void Run(const std::filesystem::path& path, long rows) {
    std::filesystem::remove(path);
    auto start = std::chrono::steady_clock::now();
    {
        TMdbDatabaseWriter writer(path, TMdbDatabaseWriter::FormatFor(path));
        auto& table = writer.CreateTable(BenchTable());
        std::vector<TMdbInput> values(10);
        char stamp[32];
        for (long i = 0; i < rows; ++i) {
            std::snprintf(stamp, sizeof stamp, "20%02ld-%02ld-%02ld %02ld:%02ld:00", i % 100,
                          i % 12 + 1, i % 28 + 1, i % 24, i % 60);
            values[0] = std::to_string(i);
            values[1] = "Customer name number " + std::to_string(i);
            values[2] = std::to_string(i * 0.25);
            values[3] = std::to_string(i % 100000) + ".25";
            values[4] = stamp;
            values[5] = i % 2 ? "True" : "False";
            values[6] = std::to_string(i % 30000);
            values[7] = std::to_string(i % 1000000) + ".50";
            values[8] = "C" + std::to_string(i % 100000);
            values[9] =
                i % 10 == 0 ? TMdbInput("A short memo for row " + std::to_string(i)) : std::nullopt;
            table.Insert(values);
        }
        writer.Commit();
    }
    const double write = Seconds(start);
    const long writePeak = PeakKb();
    start = std::chrono::steady_clock::now();
    auto file = TMdbFile::Open(path.string(), {});
    TMdbCursor cursor(file, file->Table("Bench"));
    long count = 0;
    std::size_t bytes = 0;
    while (cursor.Next()) {
        for (int c = 0; c < 10; ++c)
            bytes += cursor.Text(c).size();
        ++count;
    }
    const double read = Seconds(start);
    std::printf("%s: %ld rows, %.1f MB\n", path.filename().c_str(), count,
                static_cast<double>(std::filesystem::file_size(path)) / 1e6);
    std::printf("  write %.2f s (%.0f rows/s), peak memory %ld KB\n", write, rows / write,
                writePeak);
    std::printf(
        "  read  %.2f s (%.0f rows/s, every value as text, %zu bytes), peak memory %ld KB\n", read,
        count / read, bytes, PeakKb());
    std::printf("  write/read time: %.2f (goal: at most 3)\n", write / read);
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
    const bool keep = argc > 2;
    const std::filesystem::path dir = keep ? std::filesystem::path(argv[2])
                                           : std::filesystem::temp_directory_path() /
                                                 ("tabulex-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"bench.mdb", "bench.accdb"})
        Run(dir / name, rows);
    if (!keep)
        std::filesystem::remove_all(dir);
    return 0;
}
