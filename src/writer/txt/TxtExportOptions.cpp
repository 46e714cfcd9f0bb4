/*
 * Saves and loads the delimited-text settings of a session, falling back to older key names, and
 * passes them to a TTxtWriter. Load derives a default delimiter, and the file type, from
 * "FileType" or from the part of "DestType" before "Set". ConfigWriter turns the stored texts into
 * writer settings: a delimiter name into its character and a quote of "None" into no quote. It
 * then hands over the destination structure.
 */
#include "writer/txt/TxtExportOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "writer/txt/TxtWriter.h"

namespace tabulex {

namespace {

// The text formats write true as "-1", as their first versions did.
void WriteFlag(TIniFile& file, const std::string& section, std::string_view key, bool value) {
    file.WriteInteger(section, key, value ? -1 : 0);
}

//! Reads a flag, falling back to an older key while the new one still holds its default.
bool ReadFlag(const TIniFile& file, const std::string& section, std::string_view key,
              std::string_view legacyKey, bool defaultValue) {
    // Any non-zero number reads as true, so -1 and 1 both count. A new key equal to the default
    // defers to the legacy key. For example, with default true, a new key of 0 is kept, while a
    // missing new key or one of 1 lets "QuotedNumber" decide.
    bool value = file.ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
    if (value == defaultValue)
        value = file.ReadInteger(section, legacyKey, defaultValue ? 1 : 0) != 0;
    return value;
}

std::string FileTypeFromDestType(const std::string& destType) {
    // "CsvSet" gives "csv"; a type without "Set" gives an empty text.
    std::size_t set = destType.find("Set");
    return set == std::string::npos ? std::string() : LowerCase(destType.substr(0, set));
}

// A CSV or TSV session that names no delimiter means the separator its type promises; an
// empty key written on purpose still puts the fields side by side.
std::string DefaultDelimiter(const TIniFile& file, const std::string& section) {
    std::string kind = LowerCase(file.ReadString(section, "FileType"));
    if (kind.empty()) {
        const std::string destType = file.ReadString(section, "DestType");
        // Without "Set", find gives npos and substr takes the whole text, so a plain "Csv" also
        // counts here, unlike in FileTypeFromDestType.
        kind = LowerCase(destType.substr(0, destType.find("Set")));
    }
    if (kind == "csv")
        return ",";
    // "TAB" is the name that SetDelimiterByName turns into a tab character.
    if (kind == "tsv")
        return "TAB";
    return {};
}

} // namespace

void TTxtExportOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "DestDelimiter", DestDelimiter);
    file.WriteString(section, "DestQuotedBy", DestQuotedBy);
    WriteFlag(file, section, "DestQuotedNumber", DestQuotedNumber);
    WriteFlag(file, section, "DestHeader", DestHeader);
    WriteFlag(file, section, "DestTrailing", DestTrailing);
    WriteFlag(file, section, "DestReplaceCRLF", DestReplaceCRLF);
}

void TTxtExportOptions::Load(const TIniFile& file, const std::string& section) {
    DestDelimiter = file.ReadString(section, "DestDelimiter");
    // An empty new key falls back to the legacy "Delimiter" key.
    if (DestDelimiter.empty())
        DestDelimiter = file.ReadString(section, "Delimiter");
    // The type's default applies only when neither key exists at all.
    if (!file.ValueExists(section, "DestDelimiter") && !file.ValueExists(section, "Delimiter"))
        DestDelimiter = DefaultDelimiter(file, section);
    DestQuotedBy = file.ReadString(section, "DestQuotedBy");
    if (DestQuotedBy.empty())
        DestQuotedBy = file.ReadString(section, "QuotedBy");
    DestQuotedNumber = ReadFlag(file, section, "DestQuotedNumber", "QuotedNumber", true);
    DestHeader = ReadFlag(file, section, "DestHeader", "Header", false);
    DestTrailing = ReadFlag(file, section, "DestTrailing", "Trailing", false);
    DestReplaceCRLF = ReadFlag(file, section, "DestReplaceCRLF", "ReplaceCRLF", true);
    FileType = LowerCase(file.ReadString(section, "FileType"));
    if (FileType.empty())
        FileType = FileTypeFromDestType(file.ReadString(section, "DestType", "TxtSet"));
}

bool TTxtExportOptions::SameSettings(const TTxtExportOptions& o) const {
    return DestDelimiter == o.DestDelimiter && DestQuotedBy == o.DestQuotedBy &&
           DestQuotedNumber == o.DestQuotedNumber && DestHeader == o.DestHeader &&
           DestTrailing == o.DestTrailing && DestReplaceCRLF == o.DestReplaceCRLF;
}

bool TTxtExportOptions::Equals(const TDataConvertModel& other) const {
    // The cast assumes other is a TTxtExportOptions. FileType is left out, both here and in
    // Assign.
    return SameSettings(static_cast<const TTxtExportOptions&>(other));
}

void TTxtExportOptions::Assign(const TFileExportOptions& other) {
    const auto& o = static_cast<const TTxtExportOptions&>(other);
    DestDelimiter = o.DestDelimiter;
    DestQuotedBy = o.DestQuotedBy;
    DestQuotedNumber = o.DestQuotedNumber;
    DestHeader = o.DestHeader;
    DestTrailing = o.DestTrailing;
    DestReplaceCRLF = o.DestReplaceCRLF;
}

void TTxtExportOptions::CreateWriter() {
    SetWriter(std::make_unique<TTxtWriter>());
}

void TTxtExportOptions::ConfigWriter() {
    auto& writer = static_cast<TTxtWriter&>(*Writer());
    writer.SetDelimiterByName(DestDelimiter);
    // With no quote, AppendQuoted writes values bare and double-quotes only those that would break
    // the line.
    writer.Quote = DestQuotedBy == "None" ? std::string() : DestQuotedBy;
    writer.Header = DestHeader;
    writer.Trailing = DestTrailing;
    writer.QuotedNumber = DestQuotedNumber;
    writer.ReplaceCRLF = DestReplaceCRLF;
    writer.SetDestTableStruct(&DestTableStruct());
}

std::string TTxtExportOptions::DefaultExtension() const {
    return FileType.empty() ? "txt" : FileType;
}

} // namespace tabulex
