// Record loop into the CSV writer against a plain loop that formats and writes the same
// bytes with fwrite (the practical limit). Prints rows/s, the ratio and peak memory.
#include "SyntheticSource.h"
#include "writer/dest/DestOptions.h"
#include "writer/txt/TxtWriter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>

using namespace tabulex;
using bench::TSyntheticReader;

namespace {

class TBenchDest : public TDestOptions {
public:
    explicit TBenchDest(std::string file) : FFile(std::move(file)) {}
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void PrepareConvert() override {
        FWriter = std::make_unique<TTxtWriter>();
        FWriter->SetFileName(FFile);
        FWriter->SetEncoding("UTF-8");
        FWriter->Delimiter = ",";
        FWriter->Quote = "\"";
        FWriter->Header = true;
    }
    TDataWriter* DataWriter() override { return FWriter.get(); }

private:
    std::string FFile;
    std::unique_ptr<TTxtWriter> FWriter;
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double RunRecordLoop(int rows, const std::string& file) {
    TBenchDest dest(file);
    auto start = std::chrono::steady_clock::now();
    bench::ConvertSynthetic(rows, dest);
    return Seconds(start);
}

// The same bytes, formatted and quoted by hand and written with fwrite.
double RunPlainLoop(int rows, const std::string& file) {
    auto start = std::chrono::steady_clock::now();
    FILE* out = std::fopen(file.c_str(), "wb");
    std::string line;
    std::array<char, 64> buffer{};
    for (int c = 0; c < TSyntheticReader::kColumns; ++c)
        line += "\"Field" + std::to_string(c) + (c + 1 < TSyntheticReader::kColumns ? "\"," : "\"");
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    for (int r = 1; r <= rows; ++r) {
        line.clear();
        for (int c = 0; c < TSyntheticReader::kColumns; ++c) {
            line += '"';
            line += TSyntheticReader::Value(r, c, buffer);
            line += c + 1 < TSyntheticReader::kColumns ? "\"," : "\"";
        }
        line += "\r\n";
        std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return Seconds(start);
}

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    int rows = argc > 1 ? std::stoi(argv[1]) : 1000000;
    auto dir = std::filesystem::temp_directory_path() / "tabulex-bench-csv";
    std::filesystem::create_directories(dir);
    std::string loopFile = (dir / "loop.csv").string(), plainFile = (dir / "plain.csv").string();

    // The best of three runs: the machine may be busy with other work.
    double plain = 1e9, loop = 1e9;
    long rssBefore = 0;
    for (int run = 0; run < 3; ++run) {
        plain = std::min(plain, RunPlainLoop(rows, plainFile));
        rssBefore = PeakRssKb();
        loop = std::min(loop, RunRecordLoop(rows, loopFile));
    }
    bool same = std::filesystem::file_size(loopFile) == std::filesystem::file_size(plainFile);

    std::printf("csv: %d rows x %d fields\n", rows, TSyntheticReader::kColumns);
    std::printf("  record loop   %.3f s  %.0f rows/s\n", loop, rows / loop);
    std::printf("  plain fwrite  %.3f s  %.0f rows/s\n", plain, rows / plain);
    std::printf("  ratio loop/plain %.2f (goal <= 2.00)%s\n", loop / plain,
                same ? "" : "  OUTPUT SIZES DIFFER");
    std::printf("  peak memory %ld KiB (before the loop %ld KiB)\n", PeakRssKb(), rssBefore);
    std::filesystem::remove_all(dir);
    return same ? 0 : 1;
}
