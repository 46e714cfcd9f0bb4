/*
 * Writes one HTML page through the flat-file writer's calls, in their order. BeforeWork opens the
 * file, makes the escaper and writes the page start, a charset meta tag, the style block, the
 * table opening and a header row of field names. For each record, BeginRecord starts a row in
 * RecordText, each SetValue adds one escaped cell, and Write ends the row and writes it. AfterWork
 * writes the table and page closing and closes the file.
 */
#include "writer/html/HtmlWriter.h"

namespace tabulex {

namespace {

constexpr std::string_view PageStart = "<html>\r\n";
constexpr std::string_view PageHead = "<style type=\"text/css\">\r\n"
                                      "body { padding:0px; margin: 0px auto; text-align: center; "
                                      "background-color: #DEE3E7;}\r\n"
                                      "body,td { font-size: 12px; line-height:22px; color: "
                                      "#000000;}\r\n"
                                      "table { width: 90%; border-collapse: collapse; }\r\n"
                                      "td { border: 1px outset #D1D7DC;}\r\n"
                                      "</style>\r\n"
                                      "<body>\r\n"
                                      "<br />\r\n"
                                      "<table>\r\n";

constexpr std::string_view PageFoot = "</table>\r\n</body>\r\n</html>";

} // namespace

void THtmlWriter::BeforeWork() {
    OpenFile();
    // Made before the header row is built, because AppendCell escapes through it; it takes the
    // file's encoding, so it is built after OpenFile.
    FEscaper = std::make_unique<TMarkupEscaper>(Encoding, TMarkupEscaper::TDialect::Html);
    RecordText.assign(PageStart);
    // Without it a browser guesses the encoding, and guesses anything but ASCII wrong.
    RecordText.append("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" +
                      XmlEncodingName(Encoding) + "\">\r\n");
    RecordText.append(PageHead);
    RecordText.append("<tr>\r\n");
    // Field names are escaped like values, so a name such as "a<b" shows as text and does not
    // start a tag.
    for (const std::string& name : DestFieldNames)
        AppendCell(name);
    RecordText.append("</tr>\r\n");
    WriteText(RecordText);
}

// Each cell is escaped straight into RecordText, so a row is built in one buffer and written once.
void THtmlWriter::AppendCell(std::string_view text) {
    RecordText.append("<td>");
    FEscaper->AppendText(text, RecordText);
    RecordText.append("</td>\r\n");
}

void THtmlWriter::BeginRecord() {
    RecordText.assign("<tr>\r\n");
}

// The index is ignored: cells appear in call order, so values must be set in column order and none
// may be skipped.
void THtmlWriter::SetValue(int index, std::string_view value) {
    AppendCell(value);
}

void THtmlWriter::Write() {
    RecordText.append("</tr>\r\n");
    WriteText(RecordText);
}

void THtmlWriter::AfterWork() {
    // The footer is written only while the file is open, so AfterWork does nothing when no file is
    // open.
    if (IsOpen()) {
        WriteText(PageFoot);
        CloseFile();
    }
}

} // namespace tabulex
