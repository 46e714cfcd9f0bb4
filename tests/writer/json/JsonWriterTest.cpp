/*
 * Checks the JSON writer: its layouts, how it turns values into JSON by field type, how it
 * rewrites dates through the destination's date formats, and that Python's json module reads the
 * same data back in each encoding. Most cases write through TExportRun with a fresh options object
 * and compare the exact bytes. The Read helper runs ReadScript over the file written last. The
 * last tests cover reading a sample into TTableStruct and saving the options to a session file.
 */
#include "writer/json/JsonWriter.h"

#include "log/Log.h"
#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "writer/XmlJsonHtmlSupport.h"
#include "writer/json/JsonExportOptions.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

//! Reads a JSON file with Python's json module and prints what it read, in ASCII. The
//! layout tells how: "doc" one document, "lines" one document a line, "series" objects
//! separated by commas (read as one array).
const char* const ReadScript = R"(
import json, sys
text = open(sys.argv[1], encoding=sys.argv[2], newline='').read()
if sys.argv[3] == 'lines':
    docs = [json.loads(line) for line in text.split('\r\n') if line]
elif sys.argv[3] == 'series':
    docs = json.loads('[' + text + ']')
else:
    docs = json.loads(text)
print(json.dumps(docs, ensure_ascii=True))
)";

class JsonWriterTest : public ::testing::Test {
protected:
    std::filesystem::path Out() const { return Dir / "out.json"; }
    //! What Python's json module reads from the file written last.
    std::string Read(const std::string& encoding, const std::string& layout) const {
        WriteBytes(Dir / "read.py", ReadScript);
        // The exit status is not checked. Comparing the output catches a file that Python could
        // not read.
        auto [status, output] =
            RunCommand(std::string(Python()) + " '" + (Dir / "read.py").string() + "' '" +
                       Out().string() + "' " + encoding + " " + layout);
        return output;
    }
    TTempDir Dir;
};

TEST_F(JsonWriterTest, WritesEachLayout) {
    struct Case {
        const char* Format;
        std::string Text;
    };
    // Every layout ends its lines with CRLF. "One By One" writes indented objects separated by
    // commas with no brackets. The last two formats put one compact object on each line.
    const Case cases[] = {
        {"Array Without Name", "[\r\n"
                               "\t{\r\n\t\t\"ID\":7,\r\n\t\t\"Name\":\"Smith\"\r\n\t},\r\n"
                               "\t{\r\n\t\t\"ID\":8,\r\n\t\t\"Name\":\"Jones\"\r\n\t}\r\n"
                               "]"},
        {"Array With Name", "{\r\n\t\"Mem\":\r\n\t[\r\n"
                            "\t\t{\r\n\t\t\t\"ID\":7,\r\n\t\t\t\"Name\":\"Smith\"\r\n\t\t},\r\n"
                            "\t\t{\r\n\t\t\t\"ID\":8,\r\n\t\t\t\"Name\":\"Jones\"\r\n\t\t}\r\n"
                            "\t]\r\n}"},
        {"One By One", "{\r\n\t\"ID\":7,\r\n\t\"Name\":\"Smith\"\r\n},\r\n"
                       "{\r\n\t\"ID\":8,\r\n\t\"Name\":\"Jones\"\r\n}\r\n"},
        {"JSON Lines", "{\"ID\":7,\"Name\":\"Smith\"}\r\n{\"ID\":8,\"Name\":\"Jones\"}\r\n"},
        {"MongoDB Export Format",
         "{\"ID\":7,\"Name\":\"Smith\"}\r\n{\"ID\":8,\"Name\":\"Jones\"}\r\n"},
    };
    for (const auto& c : cases) {
        TExportRun run{{"ID", "Name"}, {{"7", "Smith"}, {"8", "Jones"}}, {ftInteger, ftWideString}};
        TJsonExportOptions options;
        options.JsonFormat = c.Format;
        EXPECT_EQ(run.Run(options, Out()), c.Text) << c.Format;
    }
}

TEST_F(JsonWriterTest, NoRecordsGiveTheFrameAlone) {
    // With no records, "Array With Name" still writes the default name "Mem" and an empty line
    // between the brackets. "One By One" leaves only a line break, and "JSON Lines" an empty file.
    const std::pair<const char*, std::string> cases[] = {
        {"Array With Name", "{\r\n\t\"Mem\":\r\n\t[\r\n\r\n\t]\r\n}"},
        {"Array Without Name", "[\r\n\r\n]"},
        {"One By One", "\r\n"},
        {"JSON Lines", ""},
    };
    for (const auto& [format, text] : cases) {
        TExportRun run{{"ID"}, {}, {ftInteger}};
        TJsonExportOptions options;
        options.JsonFormat = format;
        EXPECT_EQ(run.Run(options, Out()), text) << format;
    }
}

TEST_F(JsonWriterTest, ArrayNameComesFromOptionsTableOrFile) {
    TExportRun run{{"A"}, {}};
    TJsonExportOptions options;
    options.ArrayName = "Orders";
    EXPECT_EQ(run.Run(options, Out()), "{\r\n\t\"Orders\":\r\n\t[\r\n\r\n\t]\r\n}");

    // Without an array name in the options, the writer takes the file name minus its last
    // extension, so "sales.2020.json" gives "sales.2020", even with no records written.
    TJsonWriter writer;
    writer.JsonFormat = "Array With Name";
    writer.SetFileName((Dir / "sales.2020.json").string());
    writer.SetEncoding("UTF-8");
    writer.BeforeWork();
    writer.AfterWork();
    EXPECT_EQ(writer.ArrayName, "sales.2020");
}

struct ValueCase {
    const char* What;
    TFieldType Type;
    std::string Value;
    std::string Json;
};

TEST_F(JsonWriterTest, WritesValuesByFieldType) {
    // -9007199254740993 stays an exact JSON number. "007" and "1,5,5" are quoted because they are
    // no plain number, and ftLongWord is not treated as numeric. "/" is not escaped. In the
    // malformed text, each of the four invalid bytes becomes U+FFFD.
    const ValueCase cases[] = {
        {"integer", ftInteger, "7", "7"},
        {"negative", ftLargeint, "-9007199254740993", "-9007199254740993"},
        {"empty number", ftInteger, "", "null"},
        {"leading zero", ftInteger, "007", "\"007\""},
        {"not a number", ftFloat, "12abc", "\"12abc\""},
        {"exponent", ftFloat, "1.5E-20", "1.5E-20"},
        {"decimal comma", ftFloat, "1,5", "1.5"},
        {"currency comma", ftCurrency, "-1234,5678", "-1234.5678"},
        {"bcd comma", ftBCD, "0,25", "0.25"},
        {"two commas", ftFloat, "1,5,5", "\"1,5,5\""},
        {"not numeric type", ftLongWord, "5", "\"5\""},
        {"true", ftBoolean, "True", "true"},
        {"false", ftBoolean, "False", "false"},
        {"empty boolean", ftBoolean, "", "null"},
        {"odd boolean", ftBoolean, "maybe", "\"maybe\""},
        {"empty text", ftWideString, "", "\"\""},
        {"quotes", ftWideString, "a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
        {"breaks", ftMemo, "l1\r\nl2\tt\b\f", "\"l1\\r\\nl2\\tt\\b\\f\""},
        {"controls", ftWideString, std::string("\x01\x1F\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"object text", ftWideString, "{\"a\":1}", "\"{\\\"a\\\":1}\""},
        {"array text", ftWideString, "[1,2]", "\"[1,2]\""},
        {"markup", ftWideString, "<b>&amp;</b>", "\"<b>&amp;</b>\""},
        {"emoji", ftWideString, "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
        {"malformed", ftWideString, "a\xFF\xED\xA0\x80",
         "\"a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"date without format", ftDateTime, "03.03.2020 14:05:09", "\"03.03.2020 14:05:09\""},
    };
    // Comma as the decimal separator for the loop, so decimal-comma values become JSON numbers
    // with a point.
    TScopedFormatSettings comma(CommaSettings());
    for (const auto& c : cases) {
        TExportRun run{{"V"}, {{c.Value}}, {c.Type}};
        TJsonExportOptions options;
        options.JsonFormat = "JSON Lines";
        EXPECT_EQ(run.Run(options, Out()), "{\"V\":" + c.Json + "}\r\n") << c.What;
        // Python's dump of the read lines starts with "[" only when the line parsed.
        EXPECT_EQ(Read("utf-8", "lines").substr(0, 1), "[") << c.What;
    }
}

TEST_F(JsonWriterTest, PointStaysThePointUnderTheCLocale) {
    TExportRun run{{"V"}, {{"1.5"}, {"1,5"}}, {ftFloat}};
    TJsonExportOptions options;
    options.JsonFormat = "JSON Lines";
    // Without the comma settings "." is the separator, so "1.5" is a number and "1,5" stays a
    // text.
    EXPECT_EQ(run.Run(options, Out()), "{\"V\":1.5}\r\n{\"V\":\"1,5\"}\r\n");
}

struct DateCase {
    const char* Format;
    std::string Value;
    std::string Json;
};

TEST_F(JsonWriterTest, RewritesDatesAsTimeStamps) {
    // "fff" needs three fraction digits, so ".5" gives null, while "f" reads it as 500 ms. A
    // time-only format fills in 1900-01-01. "Excel Date" maps 43831 to 2020-01-01. "Not A Date"
    // and an unknown format leave the text as written.
    const DateCase cases[] = {
        {"yyyy-mm-dd hh24:mi:ss", "2020-03-03 14:05:09", "\"2020-03-03T14:05:09.000\""},
        {"yyyy-mm-dd", "2020-03-03", "\"2020-03-03T00:00:00.000\""},
        {"dd.mm.yyyy", "03.03.2020", "\"2020-03-03T00:00:00.000\""},
        {"yyyy-mm-dd", "", "null"},
        {"yyyy-mm-dd", "  ", "null"},
        {"yyyy-mm-dd", "soon", "null"},
        {"yyyy-mm-dd", "03.03.2020", "null"},
        {"yyyy-mm-dd hh24:mi:ss.fff", "2020-01-15 10:30:00.5", "null"},
        {"yyyy-mm-dd hh24:mi:ss.f", "2020-01-15 10:30:00.5", "\"2020-01-15T10:30:00.500\""},
        {"yyyy-mm-dd hh24:mi:ss.ffffff", "2020-01-15 10:30:00.123456",
         "\"2020-01-15T10:30:00.123456\""},
        {"yyyy-mm-ddThh24:mi:ssZ", "2020-01-15T10:30:00Z", "\"2020-01-15T10:30:00.000Z\""},
        {"yyyy-mm-dd hh24:mi:ss UTC", "2020-01-15 10:30:00 UTC", "\"2020-01-15T10:30:00.000Z\""},
        {"yyyy-mm-dd hh24:mi:ssTZR", "2020-01-15 10:30:00+01:00",
         "\"2020-01-15T10:30:00.000+01:00\""},
        {"dy mon dd hh24:mi:ss TZR yyyy", "Wed Jan 15 10:30:00 -0500 2020",
         "\"2020-01-15T10:30:00.000-05:00\""},
        {"hh24:mi:ss AM", "10:30:00 PM", "\"1900-01-01T22:30:00.000\""},
        {"mon dd, yyyy", "Jan 15, 2020", "\"2020-01-15T00:00:00.000\""},
        {"Excel Date", "43831", "\"2020-01-01T00:00:00.000\""},
        {"ISODate", "ISODate(\"2020-01-15T10:30:00.000Z\")", "\"2020-01-15T10:30:00.000Z\""},
        {"detect per record", "15.01.2020", "\"2020-01-15T00:00:00.000\""},
        {"Auto Detect", "2020/01/15", "\"2020-01-15T00:00:00.000\""},
        {"detect per record", "no date", "null"},
        {"Not A Date", "2020-01-15", "\"2020-01-15\""},
        {"no such format", "2020-01-15", "\"2020-01-15\""},
    };
    // Texts: the format reads them.
    for (const auto& c : cases) {
        // ftWideString makes the values texts, which is what the date format reads.
        TExportRun run{{"D"}, {{c.Value}}, {ftWideString}};
        TJsonExportOptions options;
        options.JsonFormat = "JSON Lines";
        options.DestTableStruct().FieldNames = {"D"};
        options.DestTableStruct().DateFormats.Set("D", c.Format);
        EXPECT_EQ(run.Run(options, Out()), "{\"D\":" + c.Json + "}\r\n")
            << c.Format << " " << c.Value;
    }
}

// A date the database gives as a date is written whatever the format describes; the format
// reads texts only, and a text it cannot read is counted in a warning.
TEST_F(JsonWriterTest, DatesOfTheDatabaseAreWrittenWhateverTheFormat) {
    const DateCase cases[] = {
        {"yyyy-mm-dd", "2020-03-03 14:05:09", "\"2020-03-03T14:05:09.000\""},
        {"dd/mm/yyyy", "2020-03-03 00:00:00", "\"2020-03-03T00:00:00.000\""},
        {"dd/mm/yyyy", "2020-03-03", "\"2020-03-03T00:00:00.000\""},
        {"hh24:mi:ss", "2020-03-03 14:05:09", "\"2020-03-03T14:05:09.000\""},
        {"yyyy-mm-dd", "", "null"},
    };
    for (const auto& c : cases) {
        TExportRun run{{"D"}, {{c.Value}}, {ftDateTime}};
        TJsonExportOptions options;
        options.JsonFormat = "JSON Lines";
        options.DestTableStruct().FieldNames = {"D"};
        options.DestTableStruct().DateFormats.Set("D", c.Format);
        EXPECT_EQ(run.Run(options, Out()), "{\"D\":" + c.Json + "}\r\n")
            << c.Format << " " << c.Value;
    }
    // ftTimeStamp keeps all seven fraction digits, where a parsed text gets three.
    TExportRun stamp{{"D"}, {{"2021-06-14 22:45:12.3456789"}}, {ftTimeStamp}};
    TJsonExportOptions options;
    options.JsonFormat = "JSON Lines";
    options.DestTableStruct().FieldNames = {"D"};
    options.DestTableStruct().DateFormats.Set("D", "yyyy-mm-dd");
    EXPECT_EQ(stamp.Run(options, Out()), "{\"D\":\"2021-06-14T22:45:12.3456789\"}\r\n");

    TMemoryLogAppender log;
    TLog::GetLogger().AddAppender(&log);
    // The timestamp run's options are reused, so these texts are read with "yyyy-mm-dd". "soon"
    // and "03.03.2020" both fail, which makes the count of 2 in the warning.
    TExportRun texts{{"D"}, {{"2020-03-03"}, {"soon"}, {"03.03.2020"}}, {ftWideString}};
    const std::string written = texts.Run(options, Out());
    TLog::GetLogger().RemoveAppender(&log);
    EXPECT_EQ(written, "{\"D\":\"2020-03-03T00:00:00.000\"}\r\n{\"D\":null}\r\n{\"D\":null}\r\n");
    EXPECT_NE(log.Text().find("2 values of date fields in \"" + Out().string() +
                              "\" could not be read by their date format and were written as null"),
              std::string::npos)
        << log.Text();
}

TEST_F(JsonWriterTest, DateFormatsAreFoundUnderTheDestinationName) {
    TExportRun run{{"D"}, {{"2020-03-03"}}, {ftDateTime}};
    TJsonExportOptions options;
    options.JsonFormat = "JSON Lines";
    // The reader's column D is written as When, and its date format is looked up under When, not
    // under D.
    options.DestTableStruct().FieldNames = {"When"};
    options.DestTableStruct().DateFormats.Set("When", "yyyy-mm-dd");
    EXPECT_EQ(run.Run(options, Out()), "{\"When\":\"2020-03-03T00:00:00.000\"}\r\n");
}

TEST_F(JsonWriterTest, AnImpossibleDateRejectsItsRecord) {
    // "2020-02-30" is no real day, so its record is left out and counted as one error, at row 2
    // counted from 1 and column 0.
    TExportRun run{{"D"}, {{"2020-02-28"}, {"2020-02-30"}, {"2020-03-01"}}, {ftDate}};
    TJsonExportOptions options;
    options.JsonFormat = "Array Without Name";
    options.DestTableStruct().FieldNames = {"D"};
    options.DestTableStruct().DateFormats.Set("D", "yyyy-mm-dd");
    EXPECT_EQ(run.Run(options, Out()), "[\r\n"
                                       "\t{\r\n\t\t\"D\":\"2020-02-28T00:00:00.000\"\r\n\t},\r\n"
                                       "\t{\r\n\t\t\"D\":\"2020-03-01T00:00:00.000\"\r\n\t}\r\n"
                                       "]");
    EXPECT_EQ(run.Errors, 1);
    EXPECT_NE(run.ErrorTexts.find("Set Value Error, at  Row 2, Col: 0 [D], Value: "
                                  "2020-02-30\r\n'2020-02-30' is not a valid"),
              std::string::npos)
        << run.ErrorTexts;
    // The rejected value goes to bad.csv, quoted, in UTF-8 with a byte-order mark.
    EXPECT_EQ(ReadBytes(Dir / "bad.csv"), "\xEF\xBB\xBF\"2020-02-30\"\r\n");
}

TEST_F(JsonWriterTest, HostileDataReadsBackWithPython) {
    // The names carry a quote, a backslash, a tab and markup.
    const std::vector<std::string> names = {"I\"d", "Na\\me", "t\tab", "<b>", "N"};
    const std::vector<TMemoryDataReader::Row> rows = {
        {"7", "<b>&\"\\ \x01 \xF0\x9F\x98\x80 \xFF", "", "]]>", "1,5"},
        {"", "{\"x\":1}", "\r\n", "'", "x"}};
    const std::string expected =
        "[{\"I\\\"d\": 7, \"Na\\\\me\": \"<b>&\\\"\\\\ \\u0001 \\ud83d\\ude00 \\ufffd\", "
        "\"t\\tab\": \"\", \"<b>\": \"]]>\", \"N\": 1.5}, "
        "{\"I\\\"d\": null, \"Na\\\\me\": \"{\\\"x\\\":1}\", \"t\\tab\": \"\\r\\n\", "
        "\"<b>\": \"'\", \"N\": \"x\"}]\n";
    const std::pair<const char*, const char*> layouts[] = {
        {"Array Without Name", "doc"}, {"One By One", "series"}, {"JSON Lines", "lines"}};
    const std::pair<const char*, const char*> encodings[] = {{"UTF-8", "utf-8"},
                                                             {"UTF-8 + BOM", "utf-8-sig"},
                                                             {"Unicode", "utf-16"},
                                                             {"Unicode Big Endian", "utf-16"},
                                                             {"ANSI", "cp1252"}};
    TScopedFormatSettings comma(CommaSettings());
    const std::string saved = AnsiCodePage();
    SetAnsiCodePage("CP1252");
    // Each of the 3 layouts is written in each of the 5 encodings, 15 files, and every one must
    // read back as the same data.
    for (const auto& [layout, how] : layouts)
        for (const auto& [encoding, pythonName] : encodings) {
            TExportRun run{names, rows, {ftInteger, ftWideString, ftMemo, ftWideString, ftFloat}};
            run.Encoding = encoding;
            TJsonExportOptions options;
            options.JsonFormat = layout;
            run.Run(options, Out());
            EXPECT_EQ(Read(pythonName, how), expected) << layout << " " << encoding;
        }
    // With no layout set, the default "Array With Name" applies. The quote in the array name must
    // be escaped, and the expected text drops the array dump's newline to wrap it in the object.
    TExportRun run{names, rows, {ftInteger, ftWideString, ftMemo, ftWideString, ftFloat}};
    TJsonExportOptions options;
    options.ArrayName = "a\"b";
    run.Run(options, Out());
    EXPECT_EQ(Read("utf-8", "doc"),
              "{\"a\\\"b\": " + expected.substr(0, expected.size() - 1) + "}\n");
    SetAnsiCodePage(saved);
}

TEST_F(JsonWriterTest, AnsiEscapesWhatTheCodePageCannotHold) {
    const std::string saved = AnsiCodePage();
    SetAnsiCodePage("CP1252");
    TExportRun run{{"V\xD0\x96"}, {{"\xC3\xA9\xF0\x9F\x98\x80\xD0\x96"}}};
    run.Encoding = "ANSI";
    TJsonExportOptions options;
    options.JsonFormat = "JSON Lines";
    EXPECT_EQ(run.Run(options, Out()), "{\"V\\u0416\":\"\xE9\\ud83d\\ude00\\u0416\"}\r\n");
    SetAnsiCodePage(saved);
}

TEST_F(JsonWriterTest, FewerReaderColumnsThanFieldsLeaveNoDanglingComma) {
    TExportRun run{{"A", "B"}, {{"1", "2"}}, {ftInteger, ftInteger}};
    TJsonExportOptions options;
    options.JsonFormat = "JSON Lines";
    // C has no reader column, so the object ends after B with no comma and no C key.
    options.DestTableStruct().FieldNames = {"A", "B", "C"};
    EXPECT_EQ(run.Run(options, Out()), "{\"A\":1,\"B\":2}\r\n");
}

TEST_F(JsonWriterTest, SeveralItemsFillOneArray) {
    TSampledSourceOptions first({"ID", "D"}, {{"1", "2020-01-15"}}, {ftInteger, ftWideString});
    TSampledSourceOptions second({"ID", "D"}, {{"2", "16.01.2020"}, {"3", ""}},
                                 {ftInteger, ftWideString});
    first.Sample = {{"1", "2020-01-15"}};
    second.Sample = {{"2", "16.01.2020"}, {"3", ""}};
    TJsonExportOptions options;
    options.JsonFormat = "Array With Name";
    options.ArrayName = "All";
    options.DestTableStruct().FieldNames = {"ID", "D"};
    TExportDestOptions dest(options, Out().string(), "UTF-8");
    // The second item writes through the writer the first one opened. All three records land in
    // one "All" array with one frame, the differently spelled dates both become timestamps, and
    // the empty one becomes null.
    TLoopRun run(first, dest);
    ASSERT_TRUE(run.RunWithSharedWriter(second)) << run.Failure;
    EXPECT_EQ(ReadBytes(Out()),
              "{\r\n\t\"All\":\r\n\t[\r\n"
              "\t\t{\r\n\t\t\t\"ID\":1,\r\n\t\t\t\"D\":\"2020-01-15T00:00:00.000\"\r\n\t\t},\r\n"
              "\t\t{\r\n\t\t\t\"ID\":2,\r\n\t\t\t\"D\":\"2020-01-16T00:00:00.000\"\r\n\t\t},\r\n"
              "\t\t{\r\n\t\t\t\"ID\":3,\r\n\t\t\t\"D\":null\r\n\t\t}\r\n"
              "\t]\r\n}");
}

TEST(JsonSample, DetectsDatesAndNumbersOfTheColumns) {
    TTableStruct dest;
    dest.FieldNames = {"D", "N", "T", "M"};
    // D's dates and blank give "yyyy-mm-dd". M's six-digit values are numbers, not dates. N counts
    // as numeric despite "N/A" and a blank, while T, holding "1,000" and "x", does not.
    TSampleRows rows = {{"2020-01-15", "12", "12", "202001"},
                        {"2020-01-16", "N/A", "1,000", "202002"},
                        {"", "", "x", "202003"},
                        {"2020-01-17", "3.5", "", "202004"}};
    TDateFormatParser parser;
    ReadSampleIntoStruct(dest, rows, parser);
    EXPECT_EQ(dest.DateFormats.Value("D"), "yyyy-mm-dd");
    EXPECT_FALSE(dest.DateFormats.Contains("M")) << "yyyymm is no date format here";
    EXPECT_EQ(dest.NumericFields, (std::vector<std::string>{"N", "M"}));

    // A destination field past the sample's four columns makes the read throw. The inner catch
    // checks the message and rethrows so EXPECT_THROW sees it.
    dest.FieldNames.push_back("Missing");
    EXPECT_THROW(
        {
            try {
                ReadSampleIntoStruct(dest, rows, parser);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "TTableStruct.ReadSourceSampleForToFile, FieldName: "
                                       "Missing FieldIndex: 4 >  Source Column Count: 4 - 1");
                throw;
            }
        },
        std::runtime_error);
}

TEST_F(JsonWriterTest, SessionSourceTypeChoosesFieldTypesOrNumericMarks) {
    struct Case {
        const char* SourceType;
        std::string Line;
    };
    // For Table and TableSet the field types decide: A as ftWideString stays a text and B as
    // ftInteger is a number. For Csv the NumericFields list decides instead, which gives the
    // opposite result.
    const Case cases[] = {
        {"Table", "{\"A\":\"12\",\"B\":3}\r\n"},
        {"TableSet", "{\"A\":\"12\",\"B\":3}\r\n"},
        {"Csv", "{\"A\":12,\"B\":\"3\"}\r\n"},
    };
    for (const auto& c : cases) {
        TExportRun run{{"A", "B"}, {{"12", "3"}}, {ftWideString, ftInteger}};
        TJsonExportOptions options;
        options.JsonFormat = "JSON Lines";
        options.SetSessionSourceType(c.SourceType);
        options.DestTableStruct().FieldNames = {"A", "B"};
        options.DestTableStruct().NumericFields = {"A"};
        EXPECT_EQ(run.Run(options, Out()), c.Line) << c.SourceType;
    }
}

TEST(JsonExportOptions, RoundTripsThroughASessionFile) {
    TTempDir dir;
    TJsonExportOptions options;
    options.JsonFormat = "JSON Lines";
    options.ArrayName = "Orders";
    TIniFile file;
    options.Save(file, "Unload");
    file.SaveAs(dir / "s.uld");
    // Only the two settings are saved, under the given section, with CRLF lines.
    EXPECT_EQ(ReadBytes(dir / "s.uld"),
              "[Unload]\r\nJsonFormat=JSON Lines\r\nArrayName=Orders\r\n");

    TJsonExportOptions loaded;
    loaded.Load(TIniFile(dir / "s.uld"), "Unload");
    EXPECT_TRUE(loaded.Equals(options));
    loaded.ArrayName = "Other";
    EXPECT_FALSE(loaded.Equals(options));

    TJsonExportOptions defaults;
    // A missing file leaves the defaults in place.
    defaults.Load(TIniFile(dir / "missing.uld"), "Unload");
    EXPECT_EQ(defaults.JsonFormat, "Array With Name");
    EXPECT_EQ(defaults.ArrayName, "");
    EXPECT_EQ(defaults.DefaultExtension(), "json");

    defaults.Assign(options);
    EXPECT_TRUE(defaults.Equals(options));
    // SetItemName sets the array name.
    defaults.SetItemName("Sales");
    EXPECT_EQ(defaults.ArrayName, "Sales");
}

} // namespace
} // namespace tabulex::test
