/*
 * Runs the text and HTML writers into an in-memory sink instead of a file and compares the exact
 * bytes. WrittenBytes drives the writer's call sequence: SetSink, then BeforeWork, then
 * BeginRecord, SetValue per column and Write for each row, then AfterWork. It also checks that the
 * writer is closed once the run ends.
 */
#include "platform/ByteSink.h"
#include "writer/html/HtmlWriter.h"
#include "writer/txt/TxtWriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tabulex {
namespace {

using TRows = std::vector<std::vector<std::string>>;

// Runs a writer over rows into memory; the writer makes no file.
std::string WrittenBytes(TFlatFileWriter& writer, const TRows& rows) {
    TMemorySink sink;
    // The sink is attached before BeforeWork, the point where a file writer would otherwise open
    // its file.
    writer.SetSink(&sink);
    writer.BeforeWork();
    for (const auto& row : rows) {
        writer.BeginRecord();
        for (std::size_t i = 0; i < row.size(); ++i)
            writer.SetValue(static_cast<int>(i), row[i]);
        writer.Write();
    }
    writer.AfterWork();
    EXPECT_FALSE(writer.IsOpen());
    return sink.Bytes;
}

// Bytes is a std::string, not a const char*, so an expected output can contain NUL bytes.
struct TTxtCase {
    const char* Name;
    const char* Encoding;
    const char* Delimiter;
    const char* Quote;
    bool Header;
    std::string Bytes;
};

TEST(WriterSink, TextWritersWriteTheirExactBytesIntoTheSink) {
    // With a quote set, every field is quoted, including the header and empty values, and inner
    // quotes are doubled ("say ""hi"""). With no quote, a comma inside a value is written raw. A
    // BOM comes before the header.
    const TTxtCase cases[] = {
        {"csv with header", "UTF-8", ",", "\"", true,
         "\"A\",\"B\"\r\n\"1\",\"x,y\"\r\n\"say \"\"hi\"\"\",\"\"\r\n"},
        {"tab without quote", "UTF-8", "\t", "", false, "1\tx,y\r\nsay \"hi\"\t\r\n"},
        {"bom first", "UTF-8 + BOM", ";", "'", true,
         "\xEF\xBB\xBF'A';'B'\r\n'1';'x,y'\r\n'say \"hi\"';''\r\n"},
        {"two-byte text", "Unicode", ",", "", false,
         std::string("\xFF\xFE"
                     "1\0,\0x\0y\0\r\0\n\0",
                     14)},
    };
    for (const TTxtCase& c : cases) {
        TTxtWriter writer;
        writer.SetEncoding(c.Encoding);
        writer.Delimiter = c.Delimiter;
        writer.Quote = c.Quote;
        writer.Header = c.Header;
        writer.DestFieldNames = {"A", "B"};
        const bool twoByte = c.Encoding == std::string("Unicode");
        // The two-byte case uses one row without commas: "1,xy\r\n" is 6 characters, 12 bytes,
        // plus the 2-byte BOM, giving the 14 bytes expected.
        const TRows rows = twoByte ? TRows{{"1", "xy"}} : TRows{{"1", "x,y"}, {"say \"hi\"", ""}};
        EXPECT_EQ(WrittenBytes(writer, rows), c.Bytes) << c.Name;
    }
}

TEST(WriterSink, TheHtmlPageGoesIntoTheSinkWholeAndEscaped) {
    THtmlWriter writer;
    writer.SetEncoding("UTF-8");
    writer.DestFieldNames = {"Name"};
    // The field names form the first table row, and '<' and '&' in values become entities. No line
    // break follows the closing html tag.
    EXPECT_EQ(WrittenBytes(writer, {{"a<b&c"}}),
              "<html>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
              "charset=UTF-8\">\r\n<style type=\"text/css\">\r\nbody { padding:0px; margin: 0px "
              "auto; text-align: center; background-color: #DEE3E7;}\r\nbody,td { font-size: "
              "12px; line-height:22px; color: #000000;}\r\ntable { width: 90%; "
              "border-collapse: collapse; }\r\ntd { border: 1px outset #D1D7DC;}\r\n</style>\r\n"
              "<body>\r\n<br />\r\n<table>\r\n<tr>\r\n<td>Name</td>\r\n</tr>\r\n<tr>\r\n"
              "<td>a&lt;b&amp;c</td>\r\n</tr>\r\n</table>\r\n</body>\r\n</html>");
}

} // namespace
} // namespace tabulex
