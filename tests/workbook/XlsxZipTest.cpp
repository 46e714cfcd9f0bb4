/*
 * Tests the xlsx zip writer by reading its archives back with the project's reader and with
 * outside tools. One test lets the archive grow past a file-size limit, so that SIGXFSZ raises a
 * termination signal in the middle of writing; the output directory must then be empty. Other
 * tests build parts from plain text, from deflated segments kept in a temporary file and from byte
 * ranges of entries in an existing archive. Each entry must read back as the plain concatenation
 * of its pieces, and Python's zipfile and unzip confirm the checksums.
 */
#include "workbook/xlsx/XlsxZip.h"

#include "platform/OutputFile.h"
#include "support/TestSupport.h"
#include "workbook/WorkbookTempFile.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tabulex::test {
namespace {

// This is set before the handler is installed and read inside the handler, which is why it has the
// signal-safe type.
volatile std::sig_atomic_t gUserSignal = SIGTERM;

// Stands for the user's signal, sent while the archive is being written.
extern "C" void RaiseUserSignal(int) {
    ::raise(gUserSignal);
}

// Each byte is the top eight bits of one linear congruential step from a fixed seed. The output is
// the same on every run, and deflate cannot shrink it much.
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
                      // The 256 KiB limit is a quarter of the 1 MiB part built below, so the limit
                      // is crossed partway through writing.
                      const rlimit limit{256 * 1024, 256 * 1024};
                      ::setrlimit(RLIMIT_FSIZE, &limit);
                      TOutputFile file;
                      // Here the writer takes a file opened through TOutputFile instead of a path.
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
        // Anything left in the directory, whether temporary or final, fails the test; front() is
        // evaluated only when the expectation fails, that is, when the list is non-empty.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

TEST(XlsxZipWriter, WritesAnArchiveThatReadsBack) {
    TTempDir dir;
    // Because these bytes barely compress, the second entry's deflated data stays about as large
    // as the input.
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
    // testzip returns None when every CRC matches, and the length shows that the large entry is
    // whole.
    EXPECT_EQ(check.Output, "None 300000\n");
}

// Rows compressed while they are written are spliced into the part's deflate stream between
// texts and ranges of an archive read; the entry must read back as the plain concatenation.
TEST(XlsxZipWriter, APartOfCompressedSegmentsReadsBackWhole) {
    TTempDir dir;
    // 200000 incompressible bytes followed by 300000 repeated ones, so one segment mixes data
    // deflate cannot shrink with data it shrinks greatly.
    const std::string rows = IncompressibleBytes(200000) + std::string(300000, 'r');
    {
        TXlsxZipWriter zip(dir / "source.zip");
        TXlsxPartContent content;
        content.AddText("<head/><tail/>");
        zip.AddPart("s.xml", std::move(content));
        zip.Close();
    }
    TXlsxZipReader source(dir / "source.zip");
    TWorkbookTempFile temp(dir.Path());
    // A prefix in the temporary file means the deflated ranges cannot start at offset zero.
    temp.Append("bytes before the segments");
    TXlsxDeflater deflater(temp, 1);
    // Splitting the input at 1000 bytes checks that one segment can join several writes.
    deflater.Write(rows.substr(0, 1000));
    deflater.Write(rows.substr(1000));
    const TDeflatedRange first = deflater.EndSegment(false);
    // Ending a segment straight after another gives an empty one, which must add nothing to the
    // part.
    const TDeflatedRange empty = deflater.EndSegment(false);
    deflater.Write("<r/>");
    const TDeflatedRange second = deflater.EndSegment(false);
    struct TCase {
        const char* Name;
        std::function<void(TXlsxPartContent&)> Fill;
        std::string Expected;
    };
    const std::vector<TCase> cases = {
        {"only.xml", [&](TXlsxPartContent& c) { c.AddDeflated(temp, first); }, rows},
        {"texts.xml",
         [&](TXlsxPartContent& c) {
             c.AddText("<a>");
             c.AddDeflated(temp, first);
             c.AddDeflated(temp, empty);
             c.AddText("<b/>");
             c.AddDeflated(temp, second);
             c.AddText("</a>");
         },
         "<a>" + rows + "<b/><r/></a>"},
        {"entry.xml",
         [&](TXlsxPartContent& c) {
             // In entry 0 of the source archive, bytes 0 to 7 are "<head/>" and bytes 7 to 14 are
             // "<tail/>", so the deflated row lands between them.
             c.AddEntry(source, 0, 0, 7);
             c.AddDeflated(temp, second);
             c.AddEntry(source, 0, 7, 14);
         },
         "<head/><r/><tail/>"},
    };
    {
        TXlsxZipWriter zip(dir / "a.zip");
        for (const TCase& c : cases) {
            TXlsxPartContent content;
            c.Fill(content);
            zip.AddPart(c.Name, std::move(content));
        }
        zip.Close();
    }
    TXlsxZipReader reader(dir / "a.zip");
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(reader.Read(static_cast<std::int64_t>(i)), cases[i].Expected) << cases[i].Name;
    // unzip -tq exits with status 0 only when every entry tests good.
    const TCommandResult check = RunCommand("unzip -tq " + ShellQuote((dir / "a.zip").string()));
    EXPECT_EQ(check.Status, 0) << check.Output;
}

} // namespace
} // namespace tabulex::test
