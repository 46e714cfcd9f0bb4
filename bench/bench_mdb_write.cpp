// Writing speed of the Access writer next to the reading speed of our reader on the same file:
// the benchmark table of BenchDatabase.h (ROWS rows x 10 columns, a primary key and a text
// index), for .mdb and .accdb. Prints rows per second both ways and the peak memory after each
// phase. With a folder given, the files stay there for other uses.
// Usage: bench_mdb_write [rows, default 1000000] [folder to keep the files in, or "-"]
//        [--no-indexes: the same table without its two indexes]
#include "BenchDatabase.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbDatabaseWriter.h"
#include "db/mdb/MdbFile.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using namespace tabulex;
using bench::PeakKb;
using bench::Seconds;

void Run(const std::filesystem::path& path, long rows, bool indexes) {
    auto start = std::chrono::steady_clock::now();
    bench::WriteBenchDatabase(path, rows, indexes);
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
    const bool keep = argc > 2 && std::string(argv[2]) != "-";
    const bool indexes = !(argc > 3 && std::string(argv[3]) == "--no-indexes");
    const std::filesystem::path dir = keep ? std::filesystem::path(argv[2])
                                           : std::filesystem::temp_directory_path() /
                                                 ("tabulex-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"bench.mdb", "bench.accdb"})
        Run(dir / name, rows, indexes);
    if (!keep)
        std::filesystem::remove_all(dir);
    return 0;
}
