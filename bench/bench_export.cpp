// The whole export path (session file, reader, record loop, CSV writer) over a large table,
// against mdb-export writing the same table. Prints rows/s, the ratio of the times and the
// peak memory at two table sizes, to show that memory stays flat as the table grows.
#include "BenchDatabase.h"
#include "app/Tabulex.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tabulex;
namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

//! Runs the program's command line in a child process (forked, so no start-up of an
//! executable is counted twice); gives the time and the child's peak memory.
double ExportWithTabulex(const fs::path& session, const fs::path& database, long& peakKb) {
    // The child starts with the parent's resident pages; the database image the parent built
    // and freed must not count as the export's memory.
    malloc_trim(0);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        int code = 0;
        {
            TTabulex application;
            code =
                application.Run({"session=" + session.string(), "database=" + database.string()});
        }
        if (std::getenv("TABULEX_BENCH_STATUS")) {
            std::ifstream status("/proc/self/status");
            for (std::string line; std::getline(status, line);)
                if (line.rfind("Rss", 0) == 0 || line.rfind("VmHWM", 0) == 0)
                    std::fprintf(stderr, "    %s\n", line.c_str());
        }
        _exit(code);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "tabulex ended with status %d\n", status);
    peakKb = usage.ru_maxrss;
    return Seconds(start);
}

double ExportWithMdbExport(const fs::path& database, const fs::path& out) {
    auto start = std::chrono::steady_clock::now();
    std::string command = "mdb-export '" + database.string() + "' Bench >'" + out.string() + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "mdb-export failed\n");
    return Seconds(start);
}

void Run(const fs::path& dir, std::int64_t rows, const char* extension) {
    fs::path database = dir / ("bench_" + std::to_string(rows) + extension);
    bench::WriteBenchDatabase(database, static_cast<long>(rows));
    fs::path session = dir / "table.uld";
    std::ofstream(session, std::ios::binary)
        << "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
           "SourceTable=Bench\r\nDestFile="
        << (dir / "ours.csv").string()
        << "\r\nEncoding=UTF-8\r\nDestDelimiter=,\r\nDestHeader=-1\r\nDestQuotedNumber=0\r\n";
    long peak = 0;
    double ours = ExportWithTabulex(session, database, peak);
    double theirs = ExportWithMdbExport(database, dir / "theirs.csv");
    std::printf("  %s %8lld rows: tabulex %.3f s (%.0f rows/s), mdb-export %.3f s, ratio %.2f "
                "(goal <= 0.50); tabulex peak memory %ld KiB\n",
                extension, static_cast<long long>(rows), ours, rows / ours, theirs, ours / theirs,
                peak);
    // A folder in TABULEX_BENCH_KEEP keeps the databases, to profile the export on its own.
    if (const char* keep = std::getenv("TABULEX_BENCH_KEEP"))
        fs::copy_file(database, fs::path(keep) / database.filename(),
                      fs::copy_options::overwrite_existing);
    fs::remove(database);
}

} // namespace

int main(int argc, char** argv) {
    std::int64_t rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    fs::path dir = fs::temp_directory_path() / ("tabulex-bench-export-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("export: the 10-column benchmark table (BenchDatabase.h) to CSV\n");
    for (const char* extension : {".mdb", ".accdb"}) {
        Run(dir, rows / 10, extension);
        Run(dir, rows, extension);
    }
    fs::remove_all(dir);
    return 0;
}
