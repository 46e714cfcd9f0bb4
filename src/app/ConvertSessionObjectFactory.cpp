/*
 * Builds convert sessions and their option parts from type names, using tables that a derived
 * factory fills through the four registering hooks run by Initialize. A session file's text first
 * becomes a TConvertTypeOptions through UnloadedType, which uses the file's own keys or else the
 * type of its extension. NewSession wraps those options in a session and applies the file setting
 * of its type, and only then is the session loaded from the file or its text. The part factories
 * pick a class in one of two ways: by the session's shape (1-to-1, N-to-1 or N-to-N), or by
 * looking up a short class name in SourceClasses or DestClasses and creating it through the class
 * registry. A lookup or shape that matches nothing throws std::runtime_error naming the operation.
 */
#include "app/ConvertSessionObjectFactory.h"

#include "app/ClassRegistry.h"
#include "platform/IniFile.h"
#include "run/LogConvertOutputer.h"
#include "run/SessionExecutor.h"
#include "session/ConvertSession.h"
#include "source/ItemMapSourceColumnOptions.h"
#include "source/SourceOptions.h"
#include "source/SourceSetChoiceOptions.h"
#include "source/SourceSetOptions.h"
#include "writer/FileExportOptions.h"
#include "writer/OutputFormat.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FolderContainOptions.h"
#include "writer/dest/ItemMapOptions.h"

#include <filesystem>
#include <stdexcept>

namespace tabulex {

namespace {

// Turns a short class name into its qualified registry name and creates an instance as T; promised
// names the expected base type and is passed to CreateAs with it.
template <class T>
std::unique_ptr<T> CreateAbstractByShortName(const std::string& shortName,
                                             std::string_view promised) {
    return TClassRegistry::Instance().CreateAs<T>(TClassRegistry::QualifiedName(shortName),
                                                  promised);
}

// Looks up table[kind][key] in two levels. The key is the canonical Name of the output format when
// FindOutputFormat recognises type, and type itself otherwise. With the Dumpwell tables, ("Table",
// "SourceOptions") is not a format, so the key stays "Table" and the result is
// "TableSourceOptions".
std::string ClassLookup(const TConvertSessionObjectFactory::TClassTable& table,
                        const std::string& type, const std::string& kind, const char* operation,
                        const char* pair) {
    // Each error message starts with the factory and operation name, followed by the pair label
    // and "type/kind".
    std::string prefix = std::string("TConvertSessionObjectFactory.") + operation;
    auto kindIt = table.find(kind);
    if (kindIt == table.end())
        throw std::runtime_error(prefix + " TryGetValue False Error " + pair + ": " + type + "/" +
                                 kind);
    // Lets any spelling that FindOutputFormat accepts reach the entry registered under the
    // format's canonical Name.
    const TOutputFormat* format = FindOutputFormat(type);
    const std::string key = format ? std::string(format->Name) : type;
    auto it = kindIt->second.find(key);
    // A key registered with an empty class name counts as missing, so no caller ever gets an empty
    // name back.
    if (it == kindIt->second.end() || it->second.empty())
        throw std::runtime_error(prefix + " Result Empty Error " + pair + ": " + type + "/" + kind);
    return it->second;
}

} // namespace

// Clears all four tables before registering, so a second call rebuilds them instead of merging
// into old entries. In this base class the hooks are empty, so the tables stay empty.
void TConvertSessionObjectFactory::Initialize() {
    ExtToType.clear();
    FileSettings.clear();
    SourceClasses.clear();
    DestClasses.clear();
    RegisterSessionTypes();
    RegisterFileSettings();
    RegisterDialogClasses();
    RegisterClasses();
}

// Needs an exact, case-sensitive match including the leading point, such as ".uld"; an unknown
// extension gives an empty string.
std::string TConvertSessionObjectFactory::TypeOfExtension(const std::string& extension) const {
    auto it = ExtToType.find(extension);
    return it == ExtToType.end() ? std::string() : it->second;
}

// An unknown type gives a default-constructed setting rather than throwing.
TSessionFileSetting TConvertSessionObjectFactory::FileSettingOf(const std::string& type) const {
    auto it = FileSettings.find(type);
    return it == FileSettings.end() ? TSessionFileSetting{} : it->second;
}

// extension() keeps the point and the map compares case-sensitively, so "a.ULD" is not a session
// file when only ".uld" is registered.
bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
    return ExtToType.count(std::filesystem::path(fileName).extension().string()) > 0;
}

// Copies the type before options is handed to the session on the next line, because options cannot
// be relied on after that.
std::unique_ptr<TConvertSession>
TConvertSessionObjectFactory::NewSession(std::unique_ptr<TConvertTypeOptions> options) {
    std::string type = options->ConvertType;
    auto session = std::make_unique<TConvertSession>(std::move(options), *this);
    // The file setting is applied after construction, once the session exists.
    session->ApplyFileSetting(FileSettingOf(type));
    return session;
}

// The file is read twice: once for the type keys that choose the session, then in full by
// LoadFromFile.
std::unique_ptr<TConvertSession>
TConvertSessionObjectFactory::SessionFromFile(const std::string& fileName) {
    std::unique_ptr<TConvertSession> session =
        UnloadedSession(TIniFile(fileName), std::filesystem::path(fileName).extension().string());
    session->LoadFromFile(fileName);
    return session;
}

// Same two steps as SessionFromFile, but both read the in-memory text; extension stands in for the
// file name.
std::unique_ptr<TConvertSession>
TConvertSessionObjectFactory::SessionFromIni(const TIniFile& file, const std::string& extension) {
    std::unique_ptr<TConvertSession> session = UnloadedSession(file, extension);
    session->LoadFromIni(file, extension);
    return session;
}

// A file that names no type at all falls back to its extension's type. With the Dumpwell tables, a
// bare ".uld" file becomes "TableToSelectFile". The placeholder destinations are then made
// concrete: if the file names type X, "SelectFile" becomes X and "SelectFileSet" becomes "XSet".
std::unique_ptr<TConvertTypeOptions>
TConvertSessionObjectFactory::UnloadedType(const TIniFile& file, const std::string& extension) {
    const std::string byExtension = TypeOfExtension(extension);
    std::unique_ptr<TConvertTypeOptions> options = TConvertTypeOptions::FromSessionFile(file);
    if (!options)
        options = TConvertTypeOptions::FromConvertType(byExtension);
    // A file that names its source and destination but not its session type is the type of
    // its extension, so that it finds its own section and keys.
    if (options->ConvertType.empty())
        options->ConvertType = byExtension;
    // A file that names no format at all gets a session of defaults: delimited text.
    std::string fileType = TConvertTypeOptions::FileTypeOfSession(file);
    // A file that names no file type gets the default output format's Name as X.
    if (fileType.empty())
        fileType = DefaultOutputFormat().Name;
    if (options->DestType == "SelectFile")
        options->DestType = fileType;
    else if (options->DestType == "SelectFileSet")
        options->DestType = fileType + "Set";
    return options;
}

std::unique_ptr<TConvertSession>
TConvertSessionObjectFactory::UnloadedSession(const TIniFile& file, const std::string& extension) {
    return NewSession(UnloadedType(file, extension));
}

// The executor takes nothing from the factory.
std::unique_ptr<TConvertSessionExecutor> TConvertSessionObjectFactory::NewExecutor() {
    return std::make_unique<TConvertSessionExecutor>();
}

// Only the log file name is handed to the outputer.
std::unique_ptr<TLogConvertOutputer>
TConvertSessionObjectFactory::NewLogOutputer(const std::string&, const std::string& logFile) {
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->LogFileName = logFile;
    return outputer;
}

// Declared noreturn, so the New*Options methods below need no return after calling it.
void TConvertSessionObjectFactory::RaiseSetTypeError(const std::string& operation,
                                                     const TConvertTypeOptions& options) {
    throw std::runtime_error("TConvertSessionObjectFactory." + operation +
                             " Error ConvertTypeOptions: " + options.Describe());
}

// A 1-to-1 session keeps its full source type. N-to-1 and N-to-N use the base of the source type
// and a tag for the set shape. Any other shape throws.
std::unique_ptr<TSourceSetOptions>
TConvertSessionObjectFactory::NewSourceSetOptions(const TConvertTypeOptions& options) {
    if (options.Is1To1())
        return std::make_unique<T1ItemSourceSetOptions>(options.SourceType);
    std::string base = TConvertTypeOptions::BaseType(options.SourceType);
    if (options.IsNTo1())
        return std::make_unique<TNItemSourceSetOptions>(base, "SetTypeNTo1");
    if (options.IsNToN())
        return std::make_unique<TNItemSourceSetOptions>(base, "SetTypeNToN");
    RaiseSetTypeError("NewSourceSetOptions", options);
}

// 1-to-1 and N-to-1 both write a single destination, so they share the one-item set with the full
// destination type. Only N-to-N uses the base type.
std::unique_ptr<TDestSetOptions>
TConvertSessionObjectFactory::NewDestSetOptions(const TConvertTypeOptions& options) {
    if (options.Is1To1() || options.IsNTo1())
        return std::make_unique<T1ItemDestSetOptions>(options.DestType);
    if (options.IsNToN())
        return std::make_unique<TNItemDestSetOptions>(
            TConvertTypeOptions::BaseType(options.DestType));
    RaiseSetTypeError("NewDestSetOptions", options);
}

// Only the N-to-N map takes the options themselves; any other shape throws.
std::unique_ptr<TItemMapOptions>
TConvertSessionObjectFactory::NewItemMapOptions(const TConvertTypeOptions& options) {
    if (options.Is1To1())
        return std::make_unique<T1To1ItemMapOptions>();
    if (options.IsNTo1())
        return std::make_unique<TNTo1ItemMapOptions>();
    if (options.IsNToN())
        return std::make_unique<TNToNItemMapOptions>(options);
    RaiseSetTypeError("NewItemMapOptions", options);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& sourceType,
                                                             const std::string& kind) const {
    return ClassLookup(SourceClasses, sourceType, kind, "GetSourceTypeClass",
                       "SourceType/ClassType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& destType,
                                                           const std::string& kind) const {
    return ClassLookup(DestClasses, destType, kind, "GetDestTypeClass", "DestType/ClassType");
}

// With the Dumpwell tables, "Table" or "Table_Origin" gives TableSourceOptions.
std::unique_ptr<TSourceOptions>
TConvertSessionObjectFactory::NewSourceOptions(const std::string& sourceType) {
    return CreateAbstractByShortName<TSourceOptions>(
        GetSourceTypeClass(sourceType, "SourceOptions"), "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions>
TConvertSessionObjectFactory::NewSourceSetChoiceOptions(const std::string& sourceType) {
    return CreateAbstractByShortName<TSourceSetChoiceOptions>(
        GetSourceTypeClass(sourceType, "SourceSetChoiceOptions"), "TSourceSetChoiceOptions");
}

std::unique_ptr<TFileExportOptions>
TConvertSessionObjectFactory::NewFileExportOptions(const std::string& destType) {
    return CreateAbstractByShortName<TFileExportOptions>(
        GetDestTypeClass(destType, "FileExportOptions"), "TFileExportOptions");
}

// The Dumpwell factory registers a format-specific folder class only when the format supplies a
// maker. The generic "FolderContainOptions" name is left for this method, which builds it directly
// because its constructor needs the destination type.
std::unique_ptr<TDestSetContainOptions>
TConvertSessionObjectFactory::NewDestSetContainOptions(const std::string& destType) {
    std::string name = GetDestTypeClass(destType, "DestSetContainOptions");
    // The generic folder class is made directly, with the destination type it serves.
    if (name == "FolderContainOptions")
        return std::make_unique<TFolderContainOptions>(destType);
    return CreateAbstractByShortName<TDestSetContainOptions>(name, "TDestSetContainOptions");
}

// Item-map source columns exist only for a "TableSet" source; any other source type throws.
std::unique_ptr<TItemMapSourceColumnOptions>
TConvertSessionObjectFactory::NewItemMapSourceColumnOptions(const std::string& sourceType) {
    if (sourceType != "TableSet")
        throw std::runtime_error("TDumpwellSessionObjectFactory.NewItemMapSourceColumnOptions "
                                 "Error SourceType: " +
                                 sourceType);
    return std::make_unique<TTableItemMapSourceColumnOptions>();
}

// The destination type is ignored; every destination gets file column options.
std::unique_ptr<TItemMapDestColumnOptions>
TConvertSessionObjectFactory::NewItemMapDestColumnOptions(const std::string&) {
    return std::make_unique<TFileItemMapDestColumnOptions>();
}

} // namespace tabulex
