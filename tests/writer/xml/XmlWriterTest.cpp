/*
 * Checks the XML writer end to end: TExportRun feeds field names, rows and types through the
 * writer into out.xml in a temporary directory and returns the file's bytes. Most tests then ask
 * xmllint whether the result is well-formed. Cases cover child-element versus attribute layout,
 * default root and record names, value escaping, and CDATA for memo and blob fields. They also
 * cover turning arbitrary text into XML names and declaring the encoding the bytes really use. The
 * last tests cover how TXmlExportOptions derives names from a table and round-trips through a
 * session file.
 */
#include "writer/xml/XmlWriter.h"

#include "platform/CodePage.h"
#include "platform/IniFile.h"
#include "writer/XmlJsonHtmlSupport.h"
#include "writer/xml/XmlExportOptions.h"

#include <gtest/gtest.h>

namespace tabulex::test {
namespace {

// Every expected UTF-8 file starts with this declaration and CRLF; the ANSI test spells its own
// declaration.
const std::string Decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// The byte sequence the writer emits in place of each control character or invalid input sequence,
// as the escaping cases show.
const std::string Fffd = "\xEF\xBF\xBD";

class XmlWriterTest : public ::testing::Test {
protected:
    std::filesystem::path Out() const { return Dir / "out.xml"; }
    //! xmllint's verdict on the file written last: empty when it is well-formed.
    std::string Lint() const {
        // The path is single-quoted for the shell; a nonzero status turns into text holding the
        // status and xmllint's output, so EXPECT_EQ prints the reason.
        auto [status, output] = RunCommand("xmllint --noout '" + Out().string() + "'");
        return status == 0 ? std::string() : "xmllint " + std::to_string(status) + ": " + output;
    }
    // Out always names the same file, so each Run overwrites what the following Lint or xpath
    // check reads.
    TTempDir Dir;
};

TEST_F(XmlWriterTest, WritesChildElementsAndAttributes) {
    TExportRun run{{"ID", "Name"}, {{"7", "Smith"}}, {ftInteger, ftWideString}};
    TXmlExportOptions options;
    options.SetItemName("Customers");
    options.FieldNodeType = "Child Element";
    // Child elements are indented two spaces per level, lines end in CRLF, and nothing follows the
    // root's closing tag; SetItemName derived the record name Customer from Customers.
    EXPECT_EQ(run.Run(options, Out()), Decl + "<Customers>\r\n"
                                              "  <Customer>\r\n"
                                              "    <ID>7</ID>\r\n"
                                              "    <Name>Smith</Name>\r\n"
                                              "  </Customer>\r\n"
                                              "</Customers>");
    // The same run in attribute form makes the record a self-closing element with one attribute
    // per field, in field order.
    options.FieldNodeType = "Attribute";
    EXPECT_EQ(run.Run(options, Out()), Decl + "<Customers>\r\n"
                                              "  <Customer ID=\"7\" Name=\"Smith\" />\r\n"
                                              "</Customers>");
    EXPECT_EQ(Lint(), "");
}

TEST_F(XmlWriterTest, NoRecordsGiveTheRootAlone) {
    TExportRun run{{"ID"}, {}};
    TXmlExportOptions options;
    // With zero rows the root is still opened and closed on separate lines, keeping the file
    // well-formed.
    EXPECT_EQ(run.Run(options, Out()), Decl + "<DataSet>\r\n</DataSet>");
    EXPECT_EQ(Lint(), "");
}

TEST_F(XmlWriterTest, DefaultNamesComeFromTheTableThenRecord) {
    TExportRun run{{"A"}, {{"1"}}};
    TXmlExportOptions options;
    EXPECT_EQ(run.Run(options, Out()),
              Decl + "<DataSet>\r\n  <Mem>\r\n    <A>1</A>\r\n  </Mem>\r\n</DataSet>");

    TXmlWriter writer;
    writer.SetFileName(Out().string());
    writer.SetEncoding("UTF-8");
    writer.DestFieldNames = {"A"};
    // A writer with no names set gets DataSet, Record and Child Element from BeforeWork; AfterWork
    // clears RecordName again.
    writer.BeforeWork();
    EXPECT_EQ(writer.RootName, "DataSet");
    EXPECT_EQ(writer.RecordName, "Record");
    EXPECT_EQ(writer.FieldNodeType, "Child Element");
    writer.AfterWork();
    EXPECT_EQ(writer.RecordName, "") << "a writer used again takes the next table's name";
}

struct ValueCase {
    const char* What;
    std::string Value;
    std::string Element;
    std::string Attribute;
};

TEST_F(XmlWriterTest, EscapesValuesSoTheDocumentStaysWellFormed) {
    // Each case gives the raw value, its expected element text and its expected attribute text.
    // Only "breaks" differs: an attribute needs references for CR, LF and tab, because
    // attribute-value normalization would otherwise read them back as spaces. "]]>" is forbidden
    // in character data, so its ">" is escaped. The length-7 string keeps its embedded NUL, which
    // becomes one Fffd like the other control bytes.
    const ValueCase cases[] = {
        {"markup", "a<b&c", "a&lt;b&amp;c", "a&lt;b&amp;c"},
        {"tag", "<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;", "&lt;b&gt;bold&lt;/b&gt;"},
        {"quotes", "say \"hi\" 'x'", "say &quot;hi&quot; &apos;x&apos;",
         "say &quot;hi&quot; &apos;x&apos;"},
        {"cdata end", "x]]>y", "x]]&gt;y", "x]]&gt;y"},
        {"controls",
         std::string("a\x01"
                     "b\x1F"
                     "c\0d",
                     7),
         "a" + Fffd + "b" + Fffd + "c" + Fffd + "d", "a" + Fffd + "b" + Fffd + "c" + Fffd + "d"},
        {"breaks", "a\r\nb\tc", "a\r\nb\tc", "a&#13;&#10;b&#9;c"},
        {"emoji", "\xF0\x9F\x98\x80 \xE2\x82\xAC", "\xF0\x9F\x98\x80 \xE2\x82\xAC",
         "\xF0\x9F\x98\x80 \xE2\x82\xAC"},
        {"malformed utf-8", "a\xFF\xC3(\xED\xA0\x80z",
         "a" + Fffd + Fffd + "(" + Fffd + Fffd + Fffd + "z",
         "a" + Fffd + Fffd + "(" + Fffd + Fffd + Fffd + "z"},
        {"noncharacter", "\xEF\xBF\xBE", Fffd, Fffd},
        {"empty", "", "", ""},
    };
    // Each value is written in both forms and linted after each write; What names the failing
    // case.
    for (const auto& c : cases) {
        TExportRun run{{"V"}, {{c.Value}}};
        TXmlExportOptions options;
        options.RootName = "R";
        options.RecordName = "r";
        EXPECT_EQ(run.Run(options, Out()),
                  Decl + "<R>\r\n  <r>\r\n    <V>" + c.Element + "</V>\r\n  </r>\r\n</R>")
            << c.What;
        EXPECT_EQ(Lint(), "") << c.What;
        options.FieldNodeType = "Attribute";
        EXPECT_EQ(run.Run(options, Out()),
                  Decl + "<R>\r\n  <r V=\"" + c.Attribute + "\" />\r\n</R>")
            << c.What;
        EXPECT_EQ(Lint(), "") << c.What;
    }
}

TEST_F(XmlWriterTest, LargeObjectsGoIntoCDataSections) {
    // Memo and blob fields take the CDATA path; the empty blob is written as an empty element
    // without a section.
    TExportRun run{{"M", "B"}, {{"x]]>y <b>&", ""}}, {ftMemo, ftBlob}};
    TXmlExportOptions options;
    options.RootName = "R";
    options.RecordName = "r";
    // "]]>" cannot sit inside one CDATA section, so the writer closes the section after "]]" and
    // opens a new one before ">". The CRLF padding inside the section becomes part of the value.
    EXPECT_EQ(run.Run(options, Out()), Decl + "<R>\r\n  <r>\r\n"
                                              "    <M>\r\n<![CDATA[\r\n"
                                              "x]]]]><![CDATA[>y <b>&"
                                              "\r\n]]>\r\n    </M>\r\n"
                                              "    <B></B>\r\n"
                                              "  </r>\r\n</R>");
    EXPECT_EQ(Lint(), "");
    // Reading the element's string value proves the split sections join back to the original text.
    // xmllint reports line ends as LF, and the indentation before </M> is part of the value.
    auto [status, text] = RunCommand("xmllint --xpath 'string(/R/r/M)' '" + Out().string() + "'");
    EXPECT_EQ(text, "\n\nx]]>y <b>&\n\n    \n") << "the split section reads back as the value";
}

struct NameCase {
    std::string Name;
    std::string Valid;
};

// Characters not allowed in names become underscores, and so do bytes that are not valid UTF-8. A
// name starting with a digit, a hyphen or any case of "xml" gets a leading underscore, and an
// empty name becomes "_". The colon is replaced so no namespace prefix appears. Multibyte
// characters survive under UTF-8.
TEST(XmlName, MakesEveryTextAValidName) {
    const NameCase cases[] = {
        {"Name", "Name"},
        {"Order Date", "Order_Date"},
        {"2020", "_2020"},
        {"1st place", "_1st_place"},
        {"-x", "_-x"},
        {"xmlData", "_xmlData"},
        {"XML", "_XML"},
        {"", "_"},
        {"a:b", "a_b"},
        {"a<b>&\"'", "a_b____"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"\xE5\x90\x8D\xE5\x89\x8D", "\xE5\x90\x8D\xE5\x89\x8D"},
        {"a\xFF"
         "b",
         "a_b"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    TCharsetFit unicode("UTF-8");
    for (const auto& c : cases)
        EXPECT_EQ(XmlName(c.Name, unicode), c.Valid) << c.Name;
    // Under the ANSI fit, the space and the last character each become one underscore while the
    // earlier characters are kept.
    TCharsetFit ansi("ANSI");
    EXPECT_EQ(XmlName("Gr\xC3\xB6\xC3\x9F"
                      "e \xE5\x90\x8D",
                      ansi),
              "Gr\xC3\xB6\xC3\x9F"
              "e__");
}

TEST_F(XmlWriterTest, HostileNamesBecomeValidAndAttributesStayUnique) {
    // "a b" and "a_b" both map to a_b, so the later one gets a "_2" suffix; a repeated attribute
    // name would make the document ill-formed.
    TExportRun run{{"Order Date", "2nd", "a b", "a_b", "xml"}, {{"1", "2", "3", "4", "5"}}};
    TXmlExportOptions options;
    options.RootName = "My Table";
    options.RecordName = "1 row";
    options.FieldNodeType = "Attribute";
    EXPECT_EQ(run.Run(options, Out()),
              Decl + "<My_Table>\r\n"
                     "  <_1_row Order_Date=\"1\" _2nd=\"2\" a_b=\"3\" a_b_2=\"4\" _xml=\"5\" />\r\n"
                     "</My_Table>");
    EXPECT_EQ(Lint(), "");
    // Child elements may repeat names, so only well-formedness is checked for this form.
    options.FieldNodeType = "Child Element";
    run.Run(options, Out());
    EXPECT_EQ(Lint(), "");
}

struct EncodingCase {
    const char* Encoding;
    const char* CodePage;
    std::string Declared;
};

TEST_F(XmlWriterTest, DeclaresTheEncodingActuallyWritten) {
    const EncodingCase cases[] = {
        {"ANSI", "CP1252", "windows-1252"},         {"ANSI", "CP1251", "windows-1251"},
        {"ANSI", "CP932", "Windows-31J"},           {"UTF-8", "CP1252", "UTF-8"},
        {"UTF-8 + BOM", "CP1252", "UTF-8"},         {"Unicode", "CP1252", "UTF-16"},
        {"Unicode Big Endian", "CP1252", "UTF-16"},
    };
    // The ANSI code page is process-wide, so it is saved here and restored after the loop for
    // later tests.
    const std::string saved = AnsiCodePage();
    for (const auto& c : cases) {
        SetAnsiCodePage(c.CodePage);
        // ANSI declares the name of the current code page, and both UTF-16 byte orders declare
        // UTF-16.
        EXPECT_EQ(XmlEncodingName(c.Encoding), c.Declared) << c.Encoding << " " << c.CodePage;
        TExportRun run{{"Name", "Stra\xC3\x9F"
                                "e"},
                       {{"\xC3\xA9 \xD0\x96 \xF0\x9F\x98\x80 <&>", "x\x01]]>"}},
                       {ftWideString, ftMemo}};
        run.Encoding = c.Encoding;
        TXmlExportOptions options;
        for (const char* form : {"Child Element", "Attribute"}) {
            options.FieldNodeType = form;
            run.Run(options, Out());
            EXPECT_EQ(Lint(), "") << c.Encoding << " " << c.CodePage << " " << form;
            // --encode UTF-8 makes xmllint print UTF-8 whatever the file's encoding. The union
            // path selects the Name attribute or the Name element, so one expectation serves both
            // forms.
            auto [status, text] = RunCommand(
                "xmllint --encode UTF-8 --xpath 'string(/DataSet/Mem/@Name|/DataSet/Mem/Name)' '" +
                Out().string() + "'");
            // The value must come back unchanged even under code pages that cannot hold all its
            // characters.
            EXPECT_EQ(text, "\xC3\xA9 \xD0\x96 \xF0\x9F\x98\x80 <&>\n")
                << "nothing is lost in " << c.Encoding << " " << c.CodePage << " " << form;
        }
    }
    SetAnsiCodePage(saved);
}

TEST_F(XmlWriterTest, AnsiSpellsMissingCharactersAsReferences) {
    const std::string saved = AnsiCodePage();
    SetAnsiCodePage("CP1252");
    TExportRun run{
        {"V", "M"}, {{"\xC3\xA9\xF0\x9F\x98\x80", "\xD0\x96]]>"}}, {ftWideString, ftMemo}};
    run.Encoding = "ANSI";
    TXmlExportOptions options;
    options.RootName = "R";
    options.RecordName = "r";
    // A character the code page can hold is written as the single byte \xE9, and the others become
    // hexadecimal character references. References are not recognized inside CDATA, so the memo
    // closes its section, emits the reference outside it, and reopens; "]]>" is then split as
    // before.
    EXPECT_EQ(run.Run(options, Out()), "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                                       "<R>\r\n  <r>\r\n"
                                       "    <V>\xE9&#x1F600;</V>\r\n"
                                       "    <M>\r\n<![CDATA[\r\n]]>&#x416;<![CDATA[]]]]><![CDATA[>"
                                       "\r\n]]>\r\n    </M>\r\n"
                                       "  </r>\r\n</R>");
    SetAnsiCodePage(saved);
}

struct PluralCase {
    const char* Table;
    const char* Root;
    const char* Record;
};

TEST(XmlExportOptions, DerivesRootAndRecordNamesFromTheTable) {
    // For names ending in S, the root keeps the table name and the record is derived by dropping
    // the plural ending. Otherwise the record keeps the name and the root adds S, or turns a final
    // Y into IES, in the table name's case.
    const PluralCase cases[] = {
        {"Categories", "Categories", "category"},
        {"CATEGORIES", "CATEGORIES", "category"},
        {"Orders", "Orders", "Order"},
        {"Company", "Companies", "Company"},
        {"ITEM", "ITEMS", "ITEM"},
        {"COMPANY", "COMPANIES", "COMPANY"},
        {"Person", "Persons", "Person"},
        {"T1", "T1S", "T1"},
    };
    for (const auto& c : cases) {
        TXmlExportOptions options;
        options.SetItemName(c.Table);
        EXPECT_EQ(options.RootName, c.Root) << c.Table;
        EXPECT_EQ(options.RecordName, c.Record) << c.Table;
    }
}

TEST(XmlExportOptions, RoundTripsThroughASessionFile) {
    TTempDir dir;
    TXmlExportOptions options;
    options.RootName = "Orders";
    options.RecordName = "Order";
    options.FieldNodeType = "Attribute";
    TIniFile file;
    // Save writes the three keys under the given section in this order, with CRLF line ends.
    options.Save(file, "Unload");
    file.SaveAs(dir / "s.uld");
    EXPECT_EQ(ReadBytes(dir / "s.uld"),
              "[Unload]\r\nRootName=Orders\r\nRecordName=Order\r\nFieldNodeType=Attribute\r\n");

    TXmlExportOptions loaded;
    loaded.Load(TIniFile(dir / "s.uld"), "Unload");
    EXPECT_TRUE(loaded.Equals(options));
    EXPECT_EQ(loaded.FieldNodeType, "Attribute");
    loaded.RecordName = "Other";
    // Equals compares the option values, so changing RecordName alone makes it false.
    EXPECT_FALSE(loaded.Equals(options));

    TXmlExportOptions copy;
    copy.Assign(options);
    EXPECT_TRUE(copy.Equals(options));
    EXPECT_EQ(copy.DefaultExtension(), "xml");

    TXmlExportOptions empty;
    // Loading from a file that does not exist leaves all three names empty.
    empty.Load(TIniFile(dir / "missing.uld"), "Unload");
    EXPECT_EQ(empty.RootName + empty.RecordName + empty.FieldNodeType, "");
}

} // namespace
} // namespace tabulex::test
