// Peak memory and time of reading an Office-encrypted Access file against its unencrypted
// twin. The twin is the benchmark database; the encrypted copy gets the agile encryption
// header (and so the password "password") of the shared fixture office-agile-4.4.accdb, and
// every page after the first is encrypted with that header's key. Three ways are measured,
// each in a child process of its own so that its peak resident memory is its own:
//   plain      the twin, read as any file is (mapped, pages read in place)
//   encrypted  the encrypted copy, its pages decrypted one by one as they are read
//   image      the encrypted copy decrypted whole into memory first, then read from there
// Usage: bench_mdb_encrypted [rows, default 300000]
#include "BenchDatabase.h"
#include "db/mdb/MdbCursor.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbHeader.h"
#include "db/mdb/MdbTable.h"
#include "db/mdb/crypt/OfficePageCipher.h"

#include <chrono>
#include <cstdio>
#include <cstring>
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

volatile std::size_t gSink = 0;

using bench::FixturesDir;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

//! Gives the plain database the fixture's encryption header and page key, and encrypts its
//! pages with them.
std::string EncryptLike(std::string plain, const std::string& fixture) {
    const auto* source = reinterpret_cast<const std::uint8_t*>(fixture.data());
    auto* page0 = reinterpret_cast<std::uint8_t*>(plain.data());
    const TMdbHeader fixtureHeader = TMdbHeader::Parse(source, fixture.size(), "fixture");
    static constexpr std::uint8_t kMask[4] = {0xC7, 0xDA, 0x39, 0x6B};
    // The page key lives in the masked part of the header page.
    MdbRc4(kMask, 4, page0 + 0x18, 128);
    const std::uint32_t key = fixtureHeader.PageKey();
    std::memcpy(page0 + 0x3E, &key, 4);
    MdbRc4(kMask, 4, page0 + 0x18, 128);
    const std::size_t at = TMdbHeader::kCryptProviderOffset;
    const std::size_t length = 2 + (source[at] | (source[at + 1] << 8));
    std::memcpy(page0 + at, source + at, length);
    const auto header = TOfficeCryptHeader::FromPage(source, 4096, at);
    const auto cipher = TOfficePageCipher::Create(header, "password", key);
    if (!cipher)
        throw std::runtime_error("the fixture's password is not \"password\"");
    for (std::size_t page = 1; page < plain.size() / 4096; ++page)
        cipher->Encrypt(static_cast<std::uint32_t>(page), page0 + page * 4096, 4096);
    return plain;
}

void ReadEveryValue(const std::shared_ptr<TMdbFile>& file) {
    auto table = file->Table("Bench");
    TMdbCursor cursor(file, table);
    const int columns = static_cast<int>(table->Columns().size());
    std::size_t bytes = 0;
    while (cursor.Next())
        for (int c = 0; c < columns; ++c)
            bytes += cursor.IsNull(c) ? 0 : cursor.Text(c).size();
    gSink = bytes;
}

//! Runs body in a child; its peak resident memory in MB and its wall time in seconds.
std::pair<double, double> Measure(const std::function<void()>& body) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            body();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, seconds};
    return {static_cast<double>(usage.ru_maxrss) / 1024.0, seconds};
}

} // namespace

int main(int argc, char** argv) {
    const long rows = argc > 1 ? std::stol(argv[1]) : 300000;
    const auto fixture = FixturesDir() / "encrypted" / "office-agile-4.4.accdb";
    if (!std::filesystem::exists(fixture)) {
        std::printf("skipped: %s is missing\n", fixture.c_str());
        return 0;
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tabulex-bench-encrypted-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto plainPath = dir / "plain.accdb";
    const auto encryptedPath = dir / "encrypted.accdb";
    bench::WriteBenchDatabase(plainPath, rows);
    {
        std::ofstream out(encryptedPath, std::ios::binary);
        out << EncryptLike(ReadAll(plainPath), ReadAll(fixture));
    }
    TMdbFile::TOptions plain;
    TMdbFile::TOptions withPassword;
    withPassword.Password = "password";
    std::printf("%ld rows, %.1f MB file\n", rows,
                static_cast<double>(std::filesystem::file_size(plainPath)) / 1048576.0);
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"plain", [&] { ReadEveryValue(TMdbFile::Open(plainPath, plain)); }},
        {"encrypted", [&] { ReadEveryValue(TMdbFile::Open(encryptedPath, withPassword)); }},
        {"image",
         [&] {
             const auto file = TMdbFile::Open(encryptedPath, withPassword);
             std::string image;
             std::vector<std::uint8_t> buffer;
             for (std::uint32_t page = 0; page < file->PageCount(); ++page) {
                 const std::uint8_t* data = file->ReadPage(page, buffer);
                 image.append(reinterpret_cast<const char*>(data), file->PageSize());
             }
             // The image is a plain file now: page 0 must no longer announce encryption.
             static constexpr std::uint8_t kMask[4] = {0xC7, 0xDA, 0x39, 0x6B};
             auto* page0 = reinterpret_cast<std::uint8_t*>(image.data());
             MdbRc4(kMask, 4, page0 + 0x18, 128);
             std::memset(page0 + 0x3E, 0, 4);
             MdbRc4(kMask, 4, page0 + 0x18, 128);
             ReadEveryValue(TMdbFile::OpenImage(std::move(image), "image", plain));
         }},
    };
    double plainPeak = 0;
    for (const auto& [name, body] : ways) {
        const auto [peak, seconds] = Measure(body);
        if (std::string(name) == "plain")
            plainPeak = peak;
        std::printf("%-10s peak %7.1f MB (%+6.1f MB against plain)  %6.2f s\n", name, peak,
                    peak - plainPeak, seconds);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
