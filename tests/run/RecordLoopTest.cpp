#include "support/ConvertFixtures.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

using Rows = std::vector<TMemoryDataReader::Row>;

std::vector<TMemoryDataReader::Row> Numbered(int count) {
    Rows rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({std::to_string(i)});
    return rows;
}

std::string Lines(int first, int last) {
    std::string text;
    for (int i = first; i <= last; ++i)
        text += std::to_string(i) + "\r\n";
    return text;
}

class RecordLoop : public ::testing::Test {
protected:
    std::string Out(const std::string& name = "out.csv") const { return (Dir / name).string(); }
    TTempDir Dir;
};

struct EncodingCase {
    const char* Encoding;
    std::string Bytes;
};

TEST_F(RecordLoop, WritesEachEncodingWithItsByteOrderMark) {
    const EncodingCase cases[] = {
        {"ANSI", std::string("A\xE9\x80?\r\n")},
        {"UTF-8", "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n"},
        {"UTF-8 + BOM", "\xEF\xBB\xBF"
                        "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\r\n"},
        {"Unicode", std::string("\xFF\xFE"
                                "A\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\r\0\n\0",
                                16)},
        {"Unicode Big Endian",
         std::string("\xFE\xFF\0A\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0\r\0\n", 16)},
    };
    for (const auto& c : cases) {
        TMemorySourceOptions source({"V"}, {{"A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}});
        TTxtDestOptions dest(Out(), [&](TTxtWriter& w) { w.SetEncoding(c.Encoding); });
        TLoopRun run(source, dest);
        ASSERT_TRUE(run.Run()) << run.Failure;
        EXPECT_EQ(ReadBytes(Out()), c.Bytes) << c.Encoding;
    }
}

TEST_F(RecordLoop, CountsCharactersTheAnsiCodePageCannotHold) {
    TMemorySourceOptions source({"V"}, {{"\xF0\x9F\x98\x80 and \xD0\x96"}, {"plain"}});
    TTxtDestOptions dest(Out(), [](TTxtWriter& w) { w.SetEncoding("ANSI"); });
    TLoopRun run(source, dest);
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()), "? and ?\r\nplain\r\n");
    EXPECT_EQ(run.Converter.Status.UnmappableCount, 2);
}

struct QuoteCase {
    const char* Quote;
    bool ReplaceCRLF;
    std::string Value;
    std::string Line;
};

TEST_F(RecordLoop, QuotesAndEscapesValues) {
    const QuoteCase cases[] = {
        {"\"", true, "say \"hi\" twice \"", "\"say \"\"hi\"\" twice \"\"\",\"x\"\r\n"},
        {"\"", true, "a,b", "\"a,b\",\"x\"\r\n"},
        {"\"", true, "one\r\ntwo\nthree\rfour", "\"one twothree four\",\"x\"\r\n"},
        {"\"", false, "one\r\ntwo", "\"one\r\ntwo\",\"x\"\r\n"},
        {"'", true, "O'Brien", "'O''Brien','x'\r\n"},
        {"", true, "bare\r\nline", "bare line,x\r\n"},
        {"\"", true, "", "\"\",\"x\"\r\n"},
    };
    for (const auto& c : cases) {
        TMemorySourceOptions source({"A", "B"}, {{c.Value, "x"}});
        TTxtDestOptions dest(Out(), [&](TTxtWriter& w) {
            w.Delimiter = ",";
            w.Quote = c.Quote;
            w.ReplaceCRLF = c.ReplaceCRLF;
        });
        TLoopRun run(source, dest);
        ASSERT_TRUE(run.Run()) << run.Failure;
        EXPECT_EQ(ReadBytes(Out()), c.Line) << c.Value;
    }
}

TEST_F(RecordLoop, WritesHeaderTrailingDelimiterAndBareNumbers) {
    for (bool quotedNumber : {false, true}) {
        TMemorySourceOptions source({"ID", "Name"}, {{"7", "Smith"}}, {ftInteger, ftWideString});
        TTxtDestOptions dest(Out(), [&](TTxtWriter& w) {
            w.Delimiter = ",";
            w.Quote = "'";
            w.Header = true;
            w.QuotedNumber = quotedNumber;
        });
        TLoopRun run(source, dest);
        ASSERT_TRUE(run.Run()) << run.Failure;
        EXPECT_EQ(ReadBytes(Out()),
                  quotedNumber ? "'ID','Name'\r\n'7','Smith'\r\n" : "'ID','Name'\r\n7,'Smith'\r\n");
    }
    TMemorySourceOptions source({"A", "B"}, {{"1", "2"}});
    TTxtDestOptions dest(Out(), [](TTxtWriter& w) {
        w.SetDelimiterByName("TAB");
        w.Header = true;
        w.Trailing = true;
    });
    TLoopRun run(source, dest);
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()), "A\tB\t\r\n1\t2\t\r\n");
}

TEST_F(RecordLoop, HeaderIsWrittenWithoutRecords) {
    TMemorySourceOptions source({"A", "B"}, {});
    TTxtDestOptions dest(Out(), [](TTxtWriter& w) {
        w.SetDelimiterByName("WHITESPACE");
        w.Header = true;
    });
    TLoopRun run(source, dest);
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()), "A B\r\n");
    EXPECT_EQ(run.Converter.Status.ConvertedCount, 0);
}

//! A writer that rejects some values, as a format with rules of its own would.
class TPickyWriter : public TTxtWriter {
public:
    void SetValue(int index, std::string_view value) override {
        if (value == "BAD")
            throw std::runtime_error("value refused");
        TTxtWriter::SetValue(index, value);
    }
};

TEST_F(RecordLoop, RejectedRecordsGoToTheBadFileAndTheRunGoesOn) {
    TMemorySourceOptions source({"K", "V"}, {{"1", "ok"}, {"2", "BAD"}, {"3", "ok"}, {"4", "BAD"}});
    source.Reader().SetBadFileName(Out("mem_bad.csv"));
    TTxtDestOptions dest(
        Out(), [](TTxtWriter& w) { w.Delimiter = ","; },
        [] { return std::make_unique<TPickyWriter>(); });
    TLoopRun run(source, dest);
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()), "1,ok\r\n3,ok\r\n");
    EXPECT_EQ(ReadBytes(Out("mem_bad.csv")), "\xEF\xBB\xBF\"2\",\"BAD\"\r\n\"4\",\"BAD\"\r\n");
    const TConvertStatus& status = run.Converter.Status;
    EXPECT_EQ(status.ErrorCount, 2);
    EXPECT_EQ(status.ConvertedCount, 2);
    EXPECT_EQ(status.TotalCount, 4);
    EXPECT_EQ(status.ErrorText,
              "On record index 5, Please see the Bad File: " + Out("mem_bad.csv") + ".");
}

TEST_F(RecordLoop, ReadFailureCountsWithoutBadFileRow) {
    TMemorySourceOptions source({"K"}, Numbered(3));
    source.Reader().SetBadFileName(Out("mem_bad.csv"));
    source.Reader().SetFailure([](int record, int) { return record == 2; });
    TTxtDestOptions dest(Out(), nullptr);
    TLoopRun run(source, dest);
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()), "1\r\n3\r\n");
    EXPECT_EQ(run.Converter.Status.ErrorCount, 1);
    EXPECT_FALSE(std::filesystem::exists(Out("mem_bad.csv")));
}

TEST_F(RecordLoop, RunWithoutRejectsRemovesStaleBadFile) {
    WriteBytes(Out("mem_bad.csv"), "old");
    TMemorySourceOptions source({"K"}, Numbered(2));
    source.Reader().SetBadFileName(Out("mem_bad.csv"));
    TTxtDestOptions dest(Out(), nullptr);
    TLoopRun run(source, dest);
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_FALSE(std::filesystem::exists(Out("mem_bad.csv")));
}

TEST_F(RecordLoop, ErrorLimitStopsTheItem) {
    struct Case {
        int ErrorsToAllow;
        int ExpectedErrors;
        std::string StopMessage;
    };
    for (const Case& c : {Case{3, 4, "Maxinum error count (3) exceeded. "}, Case{0, 10, ""}}) {
        TMemorySourceOptions source({"K"}, Rows(10, {"BAD"}));
        source.Reader().SetBadFileName(Out("mem_bad.csv"));
        TTxtDestOptions dest(Out(), nullptr, [] { return std::make_unique<TPickyWriter>(); });
        TLoopRun run(source, dest);
        run.Misc.ErrorsToAllow = c.ErrorsToAllow;
        ASSERT_TRUE(run.Run()) << run.Failure;
        EXPECT_EQ(run.Converter.Status.ErrorCount, c.ExpectedErrors);
        EXPECT_EQ(run.Converter.Status.StopMessage, c.StopMessage);
        EXPECT_EQ(ReadBytes(Out("mem_bad.csv")).size(), 3 + 7 * c.ExpectedErrors);
    }
}

TEST_F(RecordLoop, RowWindowSkipsAndLoads) {
    struct Case {
        const char* Type;
        int Skip;
        int Load;
        std::string Expected;
        int Total;
    };
    const Case cases[] = {
        {"Part", 10, 5, Lines(11, 15), 5},   {"PART", 100, 5, "", 0},
        {"part", 99, 5, Lines(100, 100), 1}, {"part", 3, 0, "", 0},
        {"part", 95, 50, Lines(96, 100), 5}, {"All", 10, 5, Lines(1, 100), 100},
    };
    for (const auto& c : cases) {
        TMemorySourceOptions source({"N"}, Numbered(100));
        TTxtDestOptions dest(Out(), nullptr);
        TLoopRun run(source, dest);
        run.Rows.LoadRowsType = c.Type;
        run.Rows.SkipRows = c.Skip;
        run.Rows.LoadRows = c.Load;
        ASSERT_TRUE(run.Run()) << run.Failure;
        EXPECT_EQ(ReadBytes(Out()), c.Expected) << c.Skip << "/" << c.Load;
        EXPECT_EQ(run.Converter.Status.TotalCount, c.Total) << c.Skip << "/" << c.Load;
    }
}

TEST_F(RecordLoop, ReaderWithMoreColumnsThanTheWriterFailsBeforeReading) {
    TMemorySourceOptions source({"A", "B"}, {{"1", "2"}});
    TTxtDestOptions dest(Out(), [](TTxtWriter& w) { w.SetDestTableStruct(nullptr); });
    TTableStruct one;
    one.FieldNames = {"A"};
    TTxtDestOptions narrow(Out(), [&](TTxtWriter& w) { w.SetDestTableStruct(&one); });
    TLoopRun run(source, narrow);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Failure, "ReadColumnCount: 2 > WriteColumnCount: 1, "
                           "SourceOptions.SelectedColumnCount: 2, "
                           "SourceOptions.OriginColumnCount: 2. ");
    EXPECT_FALSE(std::filesystem::exists(Out()));
}

TEST_F(RecordLoop, KeepsTheEarlierOutputAsBackupAndTruncates) {
    auto runOnce = [&](int rows) {
        TMemorySourceOptions source({"N"}, Numbered(rows));
        TTxtDestOptions dest(Out(), nullptr);
        TLoopRun run(source, dest);
        ASSERT_TRUE(run.Run()) << run.Failure;
    };
    runOnce(5);
    runOnce(2);
    EXPECT_EQ(ReadBytes(Out()), Lines(1, 2));
    EXPECT_EQ(ReadBytes(Out() + ".bak"), Lines(1, 5));
    runOnce(1);
    EXPECT_EQ(ReadBytes(Out()), Lines(1, 1));
    EXPECT_EQ(ReadBytes(Out() + ".bak"), Lines(1, 2));
}

TEST_F(RecordLoop, FailedItemLeavesTheEarlierOutputUntouched) {
    WriteBytes(Out(), "earlier");
    TMemorySourceOptions source({"N"}, Numbered(5));
    // A source that breaks down mid-run, past what a record error covers.
    class TBrokenReader : public TMemoryDataReader {
    public:
        using TMemoryDataReader::TMemoryDataReader;
        void Next() override {
            if (RecordIndex() == 3)
                throw std::runtime_error("connection lost");
            TMemoryDataReader::Next();
        }
    };
    class TBrokenSource : public TMemorySourceOptions {
    public:
        TBrokenSource() : TMemorySourceOptions({"N"}, {}), FBroken({"N"}, Numbered(5)) {}
        TDataReader* DataReader() override { return &FBroken; }
        TBrokenReader FBroken;
    } broken;
    {
        TTxtDestOptions dest(Out(), nullptr);
        TLoopRun run(broken, dest);
        EXPECT_FALSE(run.Run());
        EXPECT_EQ(run.Failure, "connection lost");
        EXPECT_EQ(run.Converter.CurrentStep, "Next");
    }
    EXPECT_EQ(ReadBytes(Out()), "earlier");
    EXPECT_FALSE(std::filesystem::exists(Out() + ".bak"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 1);
}

TEST_F(RecordLoop, FailureToCompleteTheFileFailsTheItem) {
    class TUnfinishedWriter : public TTxtWriter {
    public:
        void AfterWork() override { throw std::runtime_error("disk full"); }
    };
    TMemorySourceOptions source({"N"}, Numbered(2));
    TTxtDestOptions dest(Out(), nullptr, [] { return std::make_unique<TUnfinishedWriter>(); });
    TLoopRun run(source, dest);
    EXPECT_FALSE(run.Run());
    EXPECT_EQ(run.Failure, "disk full");
    EXPECT_EQ(run.Converter.Status.ErrorText, "On record index 3, disk full");
}

TEST_F(RecordLoop, StopEndsTheLoopBeforeTheNextRecord) {
    TMemorySourceOptions source({"N"}, Numbered(10));
    TTxtDestOptions dest(Out(), nullptr);
    TLoopRun run(source, dest);
    run.Converter.Status.OnProgress = [&](TConvertStatus& s) {
        if (s.ConvertedCount == 4)
            run.Converter.Stop();
    };
    ASSERT_TRUE(run.Run()) << run.Failure;
    EXPECT_TRUE(run.Converter.Stopped);
    EXPECT_EQ(ReadBytes(Out()), Lines(1, 4));
    EXPECT_EQ(run.Converter.Status.TotalCount, 10);
}

TEST_F(RecordLoop, SharedWriterOpensOnceAndClosesAfterTheLastItem) {
    TTxtDestOptions dest(Out(), [](TTxtWriter& w) { w.Header = true; });
    std::vector<std::unique_ptr<TMemorySourceOptions>> sources;
    for (int i = 0; i < 3; ++i)
        sources.push_back(std::make_unique<TMemorySourceOptions>(std::vector<std::string>{"N"},
                                                                 Rows{{std::to_string(i)}}));
    TConvertMiscOptions misc;
    TConvertItem item;
    item.MiscOptions = &misc;
    item.DestOptions = &dest;
    item.IsMultiItem = true;
    TGridDataConverter converter;
    converter.ConvertItem = &item;
    dest.SharedWriter = true;
    for (int i = 0; i < 3; ++i) {
        item.SourceOptions = sources[i].get();
        dest.IsFirstItem = i == 0;
        dest.IsLastItem = i == 2;
        ASSERT_TRUE(converter.Execute());
        EXPECT_EQ(converter.Status.ConvertedCount, 1);
        EXPECT_EQ(std::filesystem::exists(Out()), i == 2);
    }
    EXPECT_EQ(dest.PrepareCount, 1);
    EXPECT_EQ(ReadBytes(Out()), "N\r\n0\r\n1\r\n2\r\n");
}

} // namespace
} // namespace tabulex::test
