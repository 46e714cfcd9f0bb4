// Record loop into the Excel writer (XLSX) against libxlsxwriter in its constant-memory mode
// writing the same cells. Each side runs in a child process of its own, so that the peak
// memory reported is that side's alone. Prints time, peak memory and the ratios.
#include "SyntheticSource.h"
#include "writer/dest/DestOptions.h"
#include "writer/excel/ExcelExportOptions.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef TABULEX_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

using namespace tabulex;
using bench::TSyntheticReader;

namespace {

// Destination for the benchmark that keeps nothing in session files: Save and Load do nothing and
// Equals always answers true, so only PrepareConvert and DataWriter do any work for the
// conversion.
class TBenchDest : public TDestOptions {
public:
    explicit TBenchDest(std::string file) : FFile(std::move(file)) {
        FOptions.SheetName = "Data";
        // Best runs the loop several times into the same path, so each run replaces the file the
        // previous run left.
        FOptions.SaveType = "Replace";
        FOptions.RecordLimit = 0;
        FOptions.ReplaceExistFile = true;
    }
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    // Creates the writer before Writer() is used, then gives it one field name per synthetic
    // column, Field0 to Field(kColumns-1), before ConfigWriter is called.
    void PrepareConvert() override {
        FOptions.CreateWriter();
        FOptions.Writer()->SetFileName(FFile);
        for (int i = 0; i < TSyntheticReader::kColumns; ++i)
            FOptions.DestTableStruct().FieldNames.push_back("Field" + std::to_string(i));
        FOptions.ConfigWriter();
    }
    TDataWriter* DataWriter() override { return FOptions.Writer(); }

private:
    std::string FFile;
    TExcelExportOptions FOptions;
};

// main passes both the .xlsx path and the .xls path through this same loop.
void RunRecordLoop(int rows, const std::string& file) {
    TBenchDest dest(file);
    bench::ConvertSynthetic(rows, dest);
}

#ifdef TABULEX_HAVE_XLSXWRITER
// Reference side: a header row 0 of the same field names, then rows 1 to rows holding the
// synthetic values, so both files carry the same cells.
void RunXlsxWriter(int rows, const std::string& file) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
    for (int c = 0; c < TSyntheticReader::kColumns; ++c)
        worksheet_write_string(sheet, 0, c, ("Field" + std::to_string(c)).c_str(), nullptr);
    std::array<char, 64> buffer{};
    std::string text;
    for (int r = 1; r <= rows; ++r) {
        for (int c = 0; c < TSyntheticReader::kColumns; ++c) {
            std::string_view value = TSyntheticReader::Value(r, c, buffer);
            // Even columns go in as numbers and odd columns as strings, matching the half numbers,
            // half short texts of the synthetic source.
            if (c % 2 == 0) {
                worksheet_write_number(sheet, r, c, std::stod(std::string(value)), nullptr);
            } else {
                // The string_view need not end in a null byte, so the value is copied into a
                // std::string to get a terminated c_str.
                text.assign(value);
                worksheet_write_string(sheet, r, c, text.c_str(), nullptr);
            }
        }
    }
    // The file is finished only on close; a failure throws, so the child exits with 1 and the
    // measure reports not Ok.
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter failed");
}
#endif

// Result of one child run, or the best of several; Ok is false when the child did not exit
// normally with status 0.
struct TMeasure {
    double Seconds = 0;
    long PeakKiB = 0;
    bool Ok = false;
};

//! Runs work in a child process: its wall time and its own peak resident memory.
TMeasure InChild(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    // The child runs the work and leaves through _exit; a std::exception is printed and gives
    // status 1, while any other exception ends the child abnormally, which also reads as not Ok.
    if (child == 0) {
        try {
            work();
            _exit(0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            _exit(1);
        }
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the resource usage of this child alone; on Linux ru_maxrss is in kilobytes, so
    // it is stored as KiB unchanged.
    wait4(child, &status, 0, &usage);
    TMeasure m;
    // Wall time runs from before fork until the child is reaped, so it includes process start and
    // exit.
    m.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.PeakKiB = usage.ru_maxrss;
    m.Ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

// Keeps the fastest time and the highest peak over the runs; for 2 runs of 1.2 s at 90000 KiB and
// 1.0 s at 91000 KiB it gives 1.0 s and 91000 KiB. The first failed run is returned as it is; with
// zero runs the result is not Ok.
TMeasure Best(int runs, const std::function<void()>& work) {
    TMeasure best;
    best.Seconds = 1e9;
    for (int i = 0; i < runs; ++i) {
        TMeasure m = InChild(work);
        if (!m.Ok)
            return m;
        best.Seconds = std::min(best.Seconds, m.Seconds);
        best.PeakKiB = std::max(best.PeakKiB, m.PeakKiB);
        best.Ok = true;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::stoi(argv[1]) : 1000000;
    int runs = argc > 2 ? std::stoi(argv[2]) : 2;
    // "loop" as third argument leaves the reference out (for profiling the record loop).
    bool loopOnly = argc > 3 && std::string(argv[3]) == "loop";
    auto dir = std::filesystem::temp_directory_path() / "tabulex-bench-xlsx";
    std::filesystem::create_directories(dir);
    std::string ours = (dir / "loop.xlsx").string();
    std::string theirs = (dir / "libxlsxwriter.xlsx").string();

    std::printf("xlsx: %d rows x %d fields (half numbers, half short texts)\n", rows,
                TSyntheticReader::kColumns);
    TMeasure loop = Best(runs, [&] { RunRecordLoop(rows, ours); });
    if (!loop.Ok) {
        std::printf("  record loop FAILED\n");
        return 1;
    }
    std::printf("  record loop     %.3f s  %.0f rows/s  peak %ld KiB  file %ju bytes\n",
                loop.Seconds, rows / loop.Seconds, loop.PeakKiB,
                static_cast<std::uintmax_t>(std::filesystem::file_size(ours)));
    // The memory goal is 256 MiB, that is 262144 KiB.
    bool ok = loop.PeakKiB < 256 * 1024;
#ifdef TABULEX_HAVE_XLSXWRITER
    // The "loop" argument only takes effect when libxlsxwriter is built in; without it the XLS run
    // below still happens.
    if (loopOnly)
        return ok ? 0 : 1;
    TMeasure lxw = Best(runs, [&] { RunXlsxWriter(rows, theirs); });
    if (lxw.Ok) {
        std::printf("  libxlsxwriter   %.3f s  %.0f rows/s  peak %ld KiB  file %ju bytes "
                    "(constant memory)\n",
                    lxw.Seconds, rows / lxw.Seconds, lxw.PeakKiB,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(theirs)));
        double ratio = loop.Seconds / lxw.Seconds;
        std::printf("  ratio loop/libxlsxwriter %.2f (goal <= 2.00)\n", ratio);
        // Without a libxlsxwriter result the ratio does not count toward the exit code.
        ok = ok && ratio <= 2.0;
    }
#else
    std::printf("  libxlsxwriter not available: no reference time\n");
#endif
    std::printf("  peak memory %ld KiB (goal < %d KiB)\n", loop.PeakKiB, 256 * 1024);
    // For information: the same rows into XLS, which rolls over every 65535 records.
    std::string xls = (dir / "loop.xls").string();
    // A single XLS run, printed only; its outcome never changes the exit code.
    TMeasure biff = Best(1, [&] { RunRecordLoop(rows, xls); });
    if (biff.Ok)
        std::printf("  xls (same loop) %.3f s  %.0f rows/s  peak %ld KiB  file %ju bytes\n",
                    biff.Seconds, rows / biff.Seconds, biff.PeakKiB,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(xls)));
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
