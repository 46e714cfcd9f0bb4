#include "workbook/xlsx/XlsxZip.h"

#include "platform/OutputFile.h"
#include "support/TestSupport.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tabulex::test {
namespace {

volatile std::sig_atomic_t gUserSignal = SIGTERM;

// Stands for the user's signal, sent while the archive is being written.
extern "C" void RaiseUserSignal(int) {
    ::raise(gUserSignal);
}

std::string IncompressibleBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

TEST(XlsxZipWriter, ASignalWhileTheArchiveIsWrittenLeavesNoFileBehind) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        TTempDir dir;
        EXPECT_EQ(test::SignalEnding([&] {
                      // The archive outgrows this limit halfway: SIGXFSZ then sends the signal from
                      // inside the write, at the same point on every run.
                      gUserSignal = signal;
                      ::signal(SIGXFSZ, RaiseUserSignal);
                      const rlimit limit{256 * 1024, 256 * 1024};
                      ::setrlimit(RLIMIT_FSIZE, &limit);
                      TOutputFile file;
                      TXlsxZipWriter zip(file.OpenForPath(dir / "out.xlsx"));
                      TXlsxPartContent content;
                      content.AddText(IncompressibleBytes(1 << 20));
                      zip.AddPart("xl/media/big.bin", std::move(content));
                      try {
                          zip.Close();
                      } catch (...) {
                      }
                  }),
                  signal);
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

TEST(XlsxZipWriter, WritesAnArchiveThatReadsBack) {
    TTempDir dir;
    const std::string big = IncompressibleBytes(300000);
    {
        TXlsxZipWriter zip(dir / "a.zip");
        TXlsxPartContent small;
        small.AddText("<x/>");
        zip.AddPart("a.xml", std::move(small));
        TXlsxPartContent large;
        large.AddText(big);
        zip.AddPart("b.bin", std::move(large));
        zip.Close();
    }
    TXlsxZipReader reader(dir / "a.zip");
    ASSERT_EQ(reader.Names(), (std::vector<std::string>{"a.xml", "b.bin"}));
    EXPECT_EQ(reader.Read(0), "<x/>");
    EXPECT_EQ(reader.Read(1), big);
    // An independent reader checks every entry's checksum.
    const TCommandResult check =
        RunCommand("/usr/bin/python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                   "print(z.testzip(), len(z.read(\"b.bin\")))' " +
                   ShellQuote((dir / "a.zip").string()));
    EXPECT_EQ(check.Output, "None 300000\n");
}

} // namespace
} // namespace tabulex::test
