#include "writer/txt/TxtWriter.h"

#include "log/Log.h"

#include <cstring>

namespace tabulex {

void TTxtWriter::SetDelimiterByName(const std::string& name) {
    if (name == "TAB")
        Delimiter = "\t";
    else if (name == "WHITESPACE")
        Delimiter = " ";
    else
        Delimiter = name;
}

void TTxtWriter::BeforeWork() {
    FNumeric.assign(SourceFieldNames.size(), 0);
    for (std::size_t i = 0; i < FNumeric.size(); ++i)
        FNumeric[i] = !QuotedNumber && IsNumericSourceField(i);
    PrepareSpecialBytes();
    FGuardedCount = 0;
    OpenFile();
    if (Header)
        WriteHeader();
    RecordText.reserve(1024);
}

void TTxtWriter::WriteHeader() {
    RecordText.clear();
    for (std::size_t i = 0; i < DestFieldNames.size(); ++i) {
        // Names are quoted like values so that a name holding the quote reads back too;
        // line breaks in names are left alone.
        AppendQuoted(DestFieldNames[i], false);
        AppendSeparator(i);
    }
    RecordText += "\r\n";
    WriteText(RecordText);
}

void TTxtWriter::SetValue(int index, std::string_view value) {
    auto i = static_cast<std::size_t>(index);
    if (i < FNumeric.size() && FNumeric[i])
        AppendBare(value);
    else
        AppendQuoted(value, ReplaceCRLF);
    AppendSeparator(i);
}

void TTxtWriter::AppendSeparator(std::size_t index) {
    if (index + 1 != DestFieldNames.size() || Trailing)
        RecordText.append(Delimiter);
}

void TTxtWriter::PrepareSpecialBytes() {
    FSpecial.fill(false);
    if (!Quote.empty())
        FSpecial[static_cast<unsigned char>(Quote[0])] = true;
    if (ReplaceCRLF)
        FSpecial['\r'] = FSpecial['\n'] = true;
}

bool TTxtWriter::NeedsEscaping(std::string_view value) const {
    // One table lookup per byte beats searching for each special text on short values.
    for (char c : value)
        if (FSpecial[static_cast<unsigned char>(c)])
            return true;
    return false;
}

bool TTxtWriter::BreaksTheLine(std::string_view value, bool replaceBreaks) const {
    if (!Delimiter.empty() && value.find(Delimiter) != std::string_view::npos)
        return true;
    return !replaceBreaks && value.find_first_of("\r\n") != std::string_view::npos;
}

void TTxtWriter::AppendBare(std::string_view value) {
    // A bare value holding the delimiter or a line break would shift every later column
    // when the file is read back; such values alone go out quoted as RFC 4180 does it.
    if (!BreaksTheLine(value, false)) {
        RecordText.append(value);
        return;
    }
    ++FGuardedCount;
    RecordText.push_back('"');
    for (char c : value) {
        if (c == '"')
            RecordText.push_back('"');
        RecordText.push_back(c);
    }
    RecordText.push_back('"');
}

void TTxtWriter::AppendQuoted(std::string_view value, bool replaceBreaks) {
    if (Quote.empty() && BreaksTheLine(value, replaceBreaks)) {
        std::string text(value);
        if (replaceBreaks)
            text = ReplaceBreaks(text);
        AppendBare(text);
        return;
    }
    RecordText.append(Quote);
    // The special bytes hold the quote and, when breaks are replaced, CR and LF: a value
    // without any of them goes out as it is.
    if (!NeedsEscaping(value)) {
        RecordText.append(value);
        RecordText.append(Quote);
        return;
    }
    for (std::size_t i = 0; i < value.size();) {
        if (!Quote.empty() && value.compare(i, Quote.size(), Quote) == 0) {
            // A quote inside a value is doubled, whatever the quote text, so the value
            // reads back as it was.
            RecordText.append(Quote).append(Quote);
            i += Quote.size();
            continue;
        }
        char c = value[i++];
        if (replaceBreaks && c == '\r')
            RecordText.push_back(' ');
        else if (!(replaceBreaks && c == '\n'))
            RecordText.push_back(c);
    }
    RecordText.append(Quote);
}

std::string TTxtWriter::ReplaceBreaks(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (char c : value)
        if (c == '\r')
            text.push_back(' ');
        else if (c != '\n')
            text.push_back(c);
    return text;
}

void TTxtWriter::AfterWork() {
    if (FGuardedCount > 0) {
        std::string message = std::to_string(FGuardedCount) +
                              " value(s) holding the delimiter or a line break were written in "
                              "double quotes, as no quote is set.";
        TLog::GetLogger().Warn(message);
        TLog::GetLogger("cmdline").Warn(message);
        FGuardedCount = 0;
    }
    TFlatFileWriter::AfterWork();
}

void TTxtWriter::Write() {
    RecordText.append("\r\n");
    WriteText(RecordText);
}

} // namespace tabulex
