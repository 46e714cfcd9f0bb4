/*
 * Turns name=value command-line parameters into a session file's text for a single
 * database-to-file run, or reads the parameters of a table or column listing. The constructor runs
 * its steps in a fixed order: it checks every name, reads the source and destination, then, except
 * for listings, picks a file format and collects that format's options. Build then writes an ini
 * in section "Unload" whose convert type matches Extension(). Formats are looked up through the
 * file kinds of the output formats, and option values are checked and normalised by one function
 * per option. Usage problems throw EUsageError.
 */
#include "app/OneLineSession.h"

#include "dialect/Dialects.h"
#include "platform/Folders.h"
#include "platform/Strings.h"
#include "source/DBLogonOption.h"
#include "writer/OutputFormat.h"
#include "writer/TextEncoder.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>

namespace tabulex {

namespace {

constexpr std::string_view kSection = "Unload";

// Returns the first matching kind, searching formats in OutputFormats order and then each format's
// kinds in order.
template <class F>
const TOutputFileKind* FindKind(F matches) {
    for (const TOutputFormat* format : OutputFormats())
        for (const TOutputFileKind& kind : format->FileKinds)
            if (matches(kind))
                return &kind;
    return nullptr;
}

const TOutputFileKind* FindFormat(std::string_view name) {
    return FindKind([name](const TOutputFileKind& kind) { return SameText(kind.Name, name); });
}

// The extension is lower-cased and keeps its point; a file with no extension matches no kind.
const TOutputFileKind* FormatOfExtension(const std::string& file) {
    const std::string extension = LowerCase(std::filesystem::path(file).extension().string());
    return FindKind([&extension](const TOutputFileKind& kind) {
        return !extension.empty() &&
               std::ranges::find(kind.Extensions, extension) != kind.Extensions.end();
    });
}

std::string FormatNames() {
    std::vector<std::string> names;
    for (const TOutputFormat* format : OutputFormats())
        for (const TOutputFileKind& kind : format->FileKinds)
            names.emplace_back(kind.Name);
    return Join(names, ", ");
}

// Normalises a flag to "-1" or "0", ignoring case: "Yes" gives "-1", "off" gives "0", and "maybe"
// throws.
std::string FlagValue(std::string_view name, const std::string& value) {
    for (std::string_view yes : {"yes", "true", "1", "-1", "on"})
        if (SameText(value, yes))
            return "-1";
    for (std::string_view no : {"no", "false", "0", "off"})
        if (SameText(value, no))
            return "0";
    throw EUsageError(std::string(name) + "=" + value + ": use yes or no");
}

// The provider name of the dialect that was found is stored, not the text the user typed.
std::string DialectValue(std::string_view name, const std::string& value) {
    const TDialect* dialect = FindDialect(value);
    if (!dialect)
        throw EUsageError(std::string(name) + "=" + value + ": unknown dialect; use one of " +
                          DialectNameList());
    return std::string(dialect->ProviderName);
}

// Normalises case, so "upsert" is stored as "Upsert".
std::string ModeValue(std::string_view name, const std::string& value) {
    for (std::string_view mode : {"Insert", "Update", "Upsert", "Replace"})
        if (SameText(value, mode))
            return std::string(mode);
    throw EUsageError(std::string(name) + "=" + value + ": use Insert, Update, Upsert or Replace");
}

// Reports a failed encoding lookup as a usage error that names the parameter.
std::string EncodingValue(std::string_view name, const std::string& value) {
    try {
        return CanonicalEncodingName(value);
    } catch (const std::exception& e) {
        throw EUsageError(std::string(name) + "=" + value + ": " + e.what());
    }
}

std::string AnyValue(std::string_view, const std::string& value) {
    return value;
}

//! A format option of the one-line form: its parameter, its session key and how its value is
//! checked. Each format names the ones it takes; "encoding" goes with every text format.
struct TOneLineOption {
    std::string_view Name;
    std::string_view Key;
    std::string (*Value)(std::string_view name, const std::string& value);
};

constexpr std::string_view kEncoding = "encoding";

// The order here is the order in which FOptions is filled and written.
const TOneLineOption kOptions[] = {
    {"delimiter", "DestDelimiter", AnyValue}, {"quote", "DestQuotedBy", AnyValue},
    {"header", "DestHeader", FlagValue},      {kEncoding, "Encoding", EncodingValue},
    {"sheet", "SheetName", AnyValue},         {"dialect", "DestDBType", DialectValue},
    {"mode", "DestMode", ModeValue},
};

// Whether "encoding" applies depends on the format's Encoded flag; every other option must appear
// in the format's OneLineOptions.
bool Takes(const TOutputFormat& format, std::string_view option) {
    if (option == kEncoding)
        return format.Encoded;
    return std::ranges::find(format.OneLineOptions, option) != format.OneLineOptions.end();
}

//! The format a file kind of the one-line form writes.
const TOutputFormat& FormatOfKind(const TOutputFileKind& kind) {
    return *FindOutputFormat(kind.DestType);
}

//! Parameters of the logon and the log, which every run takes.
constexpr std::string_view kCommonNames[] = {
    "database", "access_database", "username",       "access_username",
    "password", "access_password", "access_unicode", "logfile"};

constexpr std::string_view kRunNames[] = {"table",      "query",  "tables",      "dest",
                                          "destfolder", "format", "savesession", "list"};

// Names are compared ignoring case and may be common, run or format-option parameters.
bool IsKnownName(std::string_view name) {
    auto same = [&](std::string_view known) { return SameText(known, name); };
    return IsCommonParameter(name) || std::ranges::any_of(kRunNames, same) ||
           std::ranges::any_of(kOptions, [&](const auto& o) { return same(o.Name); });
}

} // namespace

// A prefixed parameter counts only when something follows the prefix; the bare prefix is not
// accepted.
bool IsCommonParameter(std::string_view name) {
    return std::ranges::any_of(kCommonNames,
                               [&](std::string_view known) { return SameText(known, name); }) ||
           (StartsWithText(name, kParameterPrefix) && name.size() > kParameterPrefix.size());
}

// A session, workspace or SQL parameter means some other kind of run, even when table= or list= is
// also given.
bool TOneLineSession::Applies(const TCommandParams& params) {
    for (std::string_view run : {"session", "workspace", "sql", "source_sql", "dest_sql"})
        if (params.Has(run))
            return false;
    return params.Has("table") || params.Has("query") || params.Has("tables") || params.Has("list");
}

// A listing skips format and option reading; for a listing, format= may only be empty, "json" or
// "text".
TOneLineSession::TOneLineSession(const std::vector<std::string>& arguments) {
    CheckNames(arguments);
    const TCommandParams params(arguments);
    ReadRun(params);
    if (IsListing()) {
        FFormat = LowerCase(params.Value("format"));
        if (!FFormat.empty() && FFormat != "json" && FFormat != "text")
            throw EUsageError("format=" + FFormat + ": a listing is text or json");
        return;
    }
    ReadFormat(params);
    ReadOptions(params);
}

// Names are lower-cased before the duplicate check, so "Table=a table=b" is rejected as given
// twice. "=x" is rejected, while an empty value such as "dest=" passes here.
void TOneLineSession::CheckNames(const std::vector<std::string>& arguments) const {
    std::vector<std::string> seen;
    for (const std::string& argument : arguments) {
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos || equals == 0)
            throw EUsageError("not a name=value parameter: " + argument);
        const std::string name = LowerCase(argument.substr(0, equals));
        if (!IsKnownName(name))
            throw EUsageError("unknown parameter: " + argument.substr(0, equals));
        if (std::ranges::find(seen, name) != seen.end())
            throw EUsageError("parameter given twice: " + argument.substr(0, equals));
        seen.push_back(name);
    }
}

void TOneLineSession::ReadRun(const TCommandParams& params) {
    FList = LowerCase(params.Value("list"));
    FTable = params.Value("table");
    FQuery = params.Value("query");
    FTables = params.Value("tables");
    FDest = params.Value("dest");
    FDestFolder = params.Value("destfolder");
    FSaveSession = NativePath(params.Value("savesession"));
    if (params.Has("list")) {
        if (FList != "tables" && FList != "columns")
            throw EUsageError("list=" + FList + ": use list=tables or list=columns");
        if (FList == "columns" && FTable.empty())
            throw EUsageError("list=columns needs table=NAME");
        for (std::string_view other : {"query", "tables", "dest", "destfolder", "savesession"})
            if (params.Has(other))
                throw EUsageError(std::string(other) + "= does not go with list=");
        return;
    }
    // Adding the bools counts how many sources were given; exactly one is required.
    const int sources = !FTable.empty() + !FQuery.empty() + !FTables.empty();
    if (sources != 1)
        throw EUsageError("give one of table=NAME, query=SQL or tables=all|NAME,NAME...");
    // Exactly one of dest and destfolder must be given.
    if (FDest.empty() == FDestFolder.empty())
        throw EUsageError("give one of dest=FILE (or dest=- for standard output) or "
                          "destfolder=FOLDER");
    if (!FDestFolder.empty() && FTables.empty())
        throw EUsageError("destfolder= goes with tables=; give dest=FILE for one table or query");
    // After this, ReadFormat treats standard output as having no extension.
    if (FDest == "-")
        FDest = "/dev/stdout";
}

// The format comes from format= if given, else from the extension of dest. Standard output and
// destfolder runs fall back to the default format's first kind.
void TOneLineSession::ReadFormat(const TCommandParams& params) {
    const std::string given = params.Value("format");
    const TOutputFileKind* format = nullptr;
    if (!given.empty()) {
        format = FindFormat(given);
        if (!format)
            throw EUsageError("format=" + given + ": unknown format; use one of " + FormatNames());
    } else if (!FDest.empty() && FDest != "/dev/stdout") {
        format = FormatOfExtension(FDest);
        if (!format)
            throw EUsageError("dest=" + FDest +
                              ": cannot tell the format from its extension; give format=");
    } else {
        format = &DefaultOutputFormat().FileKinds.front();
    }
    FFormat = std::string(format->Name);
}

void TOneLineSession::ReadOptions(const TCommandParams& params) {
    // FFormat was set from a kind's Name by ReadFormat, so looking it up again finds that kind.
    const TOutputFileKind& format = *FindFormat(FFormat);
    if (!format.PresetKey.empty())
        FOptions.emplace_back(format.PresetKey, format.PresetValue);
    for (const TOneLineOption& option : kOptions) {
        if (!params.Has(option.Name))
            continue;
        // An option that the chosen format does not take is rejected, for example sheet= with a
        // format whose OneLineOptions lack "sheet".
        if (!Takes(FormatOfKind(format), option.Name))
            throw EUsageError(std::string(option.Name) + "= does not apply to " + FFormat +
                              " files");
        FOptions.emplace_back(option.Key, option.Value(option.Name, params.Value(option.Name)));
    }
}

bool TOneLineSession::AllTables() const {
    return SameText(FTables, "all");
}

// table= gives ".uld", query= gives ".ulq", tables= with dest gives ".uls" and tables= with
// destfolder gives ".ula". These match the extensions in the Dumpwell factory's table.
std::string TOneLineSession::Extension() const {
    if (!FTable.empty())
        return ".uld";
    if (!FQuery.empty())
        return ".ulq";
    return FDestFolder.empty() ? ".uls" : ".ula";
}

// tables is used only when tables=all, to name every table.
TIniFile TOneLineSession::Build(const std::vector<std::string>& tables) const {
    TIniFile file;
    const std::string section(kSection);
    const std::string destType(FindFormat(FFormat)->DestType);
    const std::string extension = Extension();
    if (extension == ".uld") {
        file.WriteString(section, "ConvertType", "TableToSelectFile");
        file.WriteString(section, "SourceType", "Table");
    } else if (extension == ".ulq") {
        file.WriteString(section, "ConvertType", "QueryToSelectFile");
        file.WriteString(section, "SourceType", "Query");
    } else {
        file.WriteString(section, "ConvertType",
                         extension == ".uls" ? "TableSetToSelectFile" : "TableSetToSelectFileSet");
        file.WriteString(section, "SourceType", "TableSet");
    }
    // A ".ula" session writes a set of files, so its destination type is the format's DestType
    // plus "Set".
    file.WriteString(section, "DestType", extension == ".ula" ? destType + "Set" : destType);
    WriteDestination(file, tables);
    WriteOptions(file);
    return file;
}

void TOneLineSession::WriteDestination(TIniFile& file,
                                       const std::vector<std::string>& tables) const {
    const std::string section(kSection);
    if (!FTable.empty())
        file.WriteString(section, "SourceTable", FTable);
    if (!FQuery.empty())
        file.WriteString(section, "Sql",
                         ReplaceAll(ReplaceAll(FQuery, "\r\n", "{<br>}"), "\n", "{<br>}"));
    if (!FTables.empty())
        file.WriteString(section, "SelectedItems",
                         JoinCommaText(AllTables() ? tables : SplitCommaText(FTables)));
    if (!FDest.empty())
        file.WriteString(section, "DestFile", FDest);
    if (!FDestFolder.empty()) {
        file.WriteString(section, "DestFolder", FDestFolder);
        // A folder of workbooks names their kind (text files take it from the DestType).
        const std::string_view kindKey = FormatOfKind(*FindFormat(FFormat)).FolderKindKey;
        if (!kindKey.empty())
            file.WriteString(section, std::string(kindKey), FFormat);
    }
}

// Writes the preset and option keys in the order they were collected.
void TOneLineSession::WriteOptions(TIniFile& file) const {
    for (const auto& [key, value] : FOptions)
        file.WriteString(kSection, key, value);
}

} // namespace tabulex
