/*
 * Tests how the text writer quotes values when Quote is left at its default. Each parameterized
 * case writes one two-field record to a temporary file and compares the bytes read back with the
 * expected line plus CRLF. A second test sets Quote to a single quote and turns QuotedNumber off.
 * It checks that a float value containing the delimiter is still wrapped in quotes.
 */
#include "writer/txt/TxtWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

// One case: the delimiter, whether CR/LF inside values is replaced, the value for field A, and the
// expected line without its trailing CRLF.
struct TBareCase {
    const char* Delimiter;
    bool ReplaceCRLF;
    const char* Value;
    const char* Line;
};

class TxtWriterWithoutQuote : public ::testing::TestWithParam<TBareCase> {};

TEST_P(TxtWriterWithoutQuote, QuotesOnlyTheValuesThatWouldBreakTheLine) {
    const TBareCase& c = GetParam();
    TTempDir dir;
    TTxtWriter writer;
    writer.SetFileName((dir / "out.txt").string());
    writer.SetEncoding("UTF-8");
    writer.Delimiter = c.Delimiter;
    writer.ReplaceCRLF = c.ReplaceCRLF;
    writer.DestFieldNames = {"A", "B"};
    // The calls follow the writer's lifecycle: BeforeWork, then BeginRecord, SetValue and Write
    // for each record, then AfterWork; the file is read only after AfterWork.
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, c.Value);
    writer.SetValue(1, "x");
    writer.Write();
    writer.AfterWork();
    EXPECT_EQ(ReadBytes(dir / "out.txt"), std::string(c.Line) + "\r\n");
}

// A value is quoted only when it holds the delimiter or a line break that ReplaceCRLF keeps. Inner
// quotes are doubled only inside a quoted value, so "plain \"text\"" stays bare. With ReplaceCRLF
// on, "two\r\nlines" becomes "two lines". An empty delimiter joins "a,b" and "x" directly.
INSTANTIATE_TEST_SUITE_P(
    Cases, TxtWriterWithoutQuote,
    ::testing::Values(TBareCase{",", true, "34, rue du Moulin", "\"34, rue du Moulin\",x"},
                      TBareCase{",", true, "say \"hi\", then", "\"say \"\"hi\"\", then\",x"},
                      TBareCase{",", true, "plain \"text\"", "plain \"text\",x"},
                      TBareCase{",", true, "two\r\nlines", "two lines,x"},
                      TBareCase{",", false, "two\r\nlines", "\"two\r\nlines\",x"},
                      TBareCase{"|", false, "a\nb", "\"a\nb\"|x"},
                      TBareCase{"|", true, "a,b", "a,b|x"}, TBareCase{"", true, "a,b", "a,bx"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(TxtWriter, UnquotedNumbersHoldingTheDelimiterAreQuotedToo) {
    TTempDir dir;
    TTxtWriter writer;
    writer.SetFileName((dir / "out.txt").string());
    writer.SetEncoding("UTF-8");
    writer.Delimiter = ",";
    writer.Quote = "'";
    writer.QuotedNumber = false;
    writer.DestFieldNames = {"N"};
    writer.SourceFieldNames = {"N"};
    writer.SourceFieldTypes["N"] = ftFloat;
    writer.BeforeWork();
    writer.BeginRecord();
    writer.SetValue(0, "1,5");
    writer.Write();
    writer.AfterWork();
    // The expected file wraps the value in double quotes, not in the configured single quote.
    EXPECT_EQ(ReadBytes(dir / "out.txt"), "\"1,5\"\r\n");
}

} // namespace
} // namespace tabulex::test
