// The whole export path (session file, reader, record loop, CSV writer) over a large table,
// against mdb-export writing the same table, and the same table to XLSX against libxlsxwriter
// writing its cells. Prints wall and CPU time, rows/s, the ratios and the peak memory at two
// table sizes, to show that memory stays flat as the table grows.
// Usage: bench_export [ROWS] | bench_export --write ROWS DATABASE
#include "BenchDatabase.h"
#include "app/Tabulex.h"
#include "format/DateTime.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <malloc.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TABULEX_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

using namespace tabulex;
namespace fs = std::filesystem;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct TMeasure {
    double Wall = 0;
    double Cpu = 0; //!< user and system time of the child: what a loaded machine cannot hide
    long PeakKb = 0;
};

double Cpu(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

//! Runs work in a child process (forked, so no start-up of an executable is counted twice);
//! gives its times and its own peak memory.
TMeasure InChild(const std::function<int()>& work) {
    // The child starts with the parent's resident pages; the database image the parent built
    // and freed must not count as the export's memory.
    malloc_trim(0);
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        const int code = work();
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
        std::fprintf(stderr, "the child ended with status %d\n", status);
    return {Seconds(start), Cpu(usage), usage.ru_maxrss};
}

TMeasure ExportWithTabulex(const std::vector<std::string>& arguments) {
    return InChild([&] {
        TTabulex application;
        return application.Run(arguments);
    });
}

TMeasure ExportWithMdbExport(const fs::path& database, const fs::path& out) {
    const std::string command =
        "mdb-export '" + database.string() + "' Bench >'" + out.string() + "'";
    return InChild([&] { return std::system(command.c_str()) == 0 ? 0 : 1; });
}

#ifdef TABULEX_HAVE_XLSXWRITER
//! libxlsxwriter in its constant-memory mode writing the same cells: numbers as numbers,
//! the date as its serial, the rest as texts.
int WriteWithXlsxWriter(long rows, const fs::path& file) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Bench");
    const auto definition = bench::BenchTableDefinition(false);
    for (std::size_t c = 0; c < definition.Columns.size(); ++c)
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               definition.Columns[c].Name.c_str(), nullptr);
    std::vector<TMdbInput> values;
    for (long i = 0; i < rows; ++i) {
        bench::BenchRow(i, values);
        const auto row = static_cast<lxw_row_t>(i + 1);
        for (lxw_col_t c = 0; c < values.size(); ++c) {
            if (!values[c])
                continue;
            const std::string& value = *values[c];
            if (c == 0 || c == 2 || c == 3 || c == 6 || c == 7)
                worksheet_write_number(sheet, row, c, std::strtod(value.c_str(), nullptr), nullptr);
            else if (c == 4)
                worksheet_write_number(
                    sheet, row, c,
                    DateTimeToSerial({static_cast<int>(2000 + i % 100),
                                      static_cast<int>(i % 12 + 1), static_cast<int>(i % 28 + 1),
                                      static_cast<int>(i % 24), static_cast<int>(i % 60)}),
                    nullptr);
            else
                worksheet_write_string(sheet, row, c, value.c_str(), nullptr);
        }
    }
    return workbook_close(book) == LXW_NO_ERROR ? 0 : 1;
}
#endif

//! One goal of the export and whether this run met it.
void Goal(const char* what, double value, const char* unit, double goal, bool atMost) {
    const bool met = atMost ? value <= goal : value >= goal;
    std::printf("    goal: %-34s %10.3f %-4s (goal %s %g): %s\n", what, value, unit,
                atMost ? "<=" : ">=", goal, met ? "met" : "NOT met");
}

void Print(const char* what, const TMeasure& m, long rows) {
    std::printf("    %-14s %7.3f s wall (%9.0f rows/s), %7.3f s CPU, peak %7ld KiB\n", what, m.Wall,
                static_cast<double>(rows) / m.Wall, m.Cpu, m.PeakKb);
}

void Run(const fs::path& dir, long rows, const char* extension, bool workbook) {
    fs::path database = dir / ("bench_" + std::to_string(rows) + extension);
    bench::WriteBenchDatabase(database, rows);
    fs::path session = dir / "table.uld";
    std::ofstream(session, std::ios::binary)
        << "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
           "SourceTable=Bench\r\nDestFile="
        << (dir / "ours.csv").string()
        << "\r\nEncoding=UTF-8\r\nDestDelimiter=,\r\nDestHeader=-1\r\nDestQuotedNumber=0\r\n";
    std::printf("  %s %ld rows to CSV\n", extension, rows);
    const TMeasure ours =
        ExportWithTabulex({"session=" + session.string(), "database=" + database.string()});
    const TMeasure theirs = ExportWithMdbExport(database, dir / "theirs.csv");
    Print("tabulex", ours, rows);
    Print("mdb-export", theirs, rows);
    std::printf("    ratio %.3f wall, %.3f CPU (goal <= 0.50; 0.3 s wall at 1,000,000 rows); "
                "peak goal < 65536 KiB\n",
                ours.Wall / theirs.Wall, ours.Cpu / theirs.Cpu);
    if (workbook) {
        Goal("CSV 1,000,000 rows, wall", ours.Wall, "s", 0.3, true);
        Goal("CSV peak memory", static_cast<double>(ours.PeakKb), "KiB", 65536, true);
    }
    if (workbook) {
        std::printf("  %s %ld rows to XLSX\n", extension, rows);
        const TMeasure book = ExportWithTabulex({"database=" + database.string(), "table=Bench",
                                                 "dest=" + (dir / "ours.xlsx").string()});
        Print("tabulex", book, rows);
#ifdef TABULEX_HAVE_XLSXWRITER
        const TMeasure lxw = InChild([&] { return WriteWithXlsxWriter(rows, dir / "lxw.xlsx"); });
        Print("libxlsxwriter", lxw, rows);
        std::printf("    ratio %.3f wall, %.3f CPU (goal: 1.5 s wall at 1,000,000 rows)\n",
                    book.Wall / lxw.Wall, book.Cpu / lxw.Cpu);
#else
        std::printf("    libxlsxwriter not available: no reference time\n");
#endif
        Goal("XLSX 1,000,000 rows, wall", book.Wall, "s", 1.5, true);
        Goal("XLSX peak memory", static_cast<double>(book.PeakKb), "KiB", 65536, true);
    }
    // A folder in TABULEX_BENCH_KEEP keeps the databases, to profile the export on its own.
    if (const char* keep = std::getenv("TABULEX_BENCH_KEEP"))
        fs::copy_file(database, fs::path(keep) / database.filename(),
                      fs::copy_options::overwrite_existing);
    fs::remove(database);
}

//! Both programs writing the table to standard output into a pipe, as a shell user runs
//! them: the pipe's reader counts the bytes.
void RunPipe(const fs::path& dir, long rows) {
    const fs::path database = dir / ("bench_pipe_" + std::to_string(rows) + ".mdb");
    bench::WriteBenchDatabase(database, rows);
    const std::string quoted = "'" + database.string() + "'";
    std::printf("  .mdb %ld rows to CSV through a pipe\n", rows);
    // The program as users start it, beside the benchmarks in the build tree; else this one.
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path program = self.parent_path().parent_path() / "src" / "tabulex";
    const std::string start =
        fs::exists(program) ? "'" + program.string() + "'" : "'" + self.string() + "' --tabulex";
    const std::string oursCommand =
        start + " database=" + quoted + " table=Bench dest=- header=yes | wc -c >/dev/null";
    const TMeasure ours = InChild([&] { return std::system(oursCommand.c_str()) == 0 ? 0 : 1; });
    const std::string theirsCommand = "mdb-export " + quoted + " Bench | wc -c >/dev/null";
    const TMeasure theirs =
        InChild([&] { return std::system(theirsCommand.c_str()) == 0 ? 0 : 1; });
    Print("tabulex", ours, rows);
    Print("mdb-export", theirs, rows);
    Goal("pipe 200,000 rows, times faster (wall)", theirs.Wall / ours.Wall, "x", 50, false);
    Goal("pipe 200,000 rows, times faster (CPU)", theirs.Cpu / ours.Cpu, "x", 50, false);
    fs::remove(database);
}

} // namespace

int main(int argc, char** argv) {
    // "--write ROWS PATH" only writes the benchmark database, to profile an export of it.
    if (argc == 4 && std::string_view(argv[1]) == "--write") {
        bench::WriteBenchDatabase(argv[3], std::atol(argv[2]));
        return 0;
    }
    // "--tabulex ARGUMENTS" runs the program itself, so that a shell can pipe its output.
    if (argc > 1 && std::string_view(argv[1]) == "--tabulex") {
        TTabulex application;
        return application.Run(std::vector<std::string>(argv + 2, argv + argc));
    }
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    fs::path dir = fs::temp_directory_path() / ("tabulex-bench-export-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("export: the 10-column benchmark table (BenchDatabase.h) to CSV and XLSX\n");
    for (const char* extension : {".mdb", ".accdb"}) {
        Run(dir, rows / 10, extension, false);
        Run(dir, rows, extension, std::string_view(extension) == ".mdb");
    }
    RunPipe(dir, rows / 5);
    fs::remove_all(dir);
    return 0;
}
