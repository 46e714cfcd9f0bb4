#include "model/ConvertTypeOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"

namespace tabulex {

namespace {

bool HasSet(const std::string& type) {
    return type.find("Set") != std::string::npos;
}
} // namespace

void TConvertTypeOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "ConvertType", ConvertType);
    file.WriteString(section, "SourceType", SourceType);
    file.WriteString(section, "DestType", DestType);
    file.WriteString(section, "SourceStoreType", SourceStoreType);
}

void TConvertTypeOptions::Load(const TIniFile& file, const std::string& section) {
    // A file that lacks a type key keeps the type the session was built for (a ".ula" with
    // only "FileType" is still a folder session of that format).
    auto read = [&](const char* key, std::string& value) {
        std::string text = file.ReadString(section, key);
        if (!text.empty())
            value = text;
    };
    read("ConvertType", ConvertType);
    read("SourceType", SourceType);
    read("DestType", DestType);
    SourceStoreType = file.ReadString(section, "SourceStoreType");
}

bool TConvertTypeOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TConvertTypeOptions&>(other);
    return ConvertType == o.ConvertType && SourceType == o.SourceType && DestType == o.DestType &&
           SourceStoreType == o.SourceStoreType;
}

std::string TConvertTypeOptions::Describe() const {
    return "ConvertType: " + ConvertType + ", SourceType: " + SourceType +
           ", DestType: " + DestType + ", SourceStoreType: " + SourceStoreType;
}

bool TConvertTypeOptions::Is1To1() const {
    return !HasSet(SourceType) && !HasSet(DestType);
}
bool TConvertTypeOptions::IsNTo1() const {
    return HasSet(SourceType) && !HasSet(DestType);
}
bool TConvertTypeOptions::IsNToN() const {
    return HasSet(SourceType) && HasSet(DestType);
}

std::string TConvertTypeOptions::BaseType(const std::string& type) {
    return type.substr(0, type.find("Set"));
}

std::unique_ptr<TConvertTypeOptions>
TConvertTypeOptions::FromConvertType(const std::string& convertType) {
    auto options = std::make_unique<TConvertTypeOptions>();
    options->ConvertType = convertType;
    std::size_t to = convertType.find("To");
    options->SourceType = convertType.substr(0, to);
    options->DestType = to == std::string::npos ? std::string() : convertType.substr(to + 2);
    return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Copy() const {
    auto copy = std::make_unique<TConvertTypeOptions>(*this);
    if (copy->SourceType.empty() || copy->DestType.empty()) {
        auto split = FromConvertType(ConvertType);
        if (copy->SourceType.empty())
            copy->SourceType = split->SourceType;
        if (copy->DestType.empty())
            copy->DestType = split->DestType;
    }
    return copy;
}

std::string TConvertTypeOptions::DetectSection(const std::string& fileName) {
    // Read through the INI codec so that UTF-16 and legacy code-page files are found too.
    return DetectSection(TIniFile(fileName));
}

std::string TConvertTypeOptions::DetectSection(const TIniFile& file) {
    for (const char* name : {"Load", "Unload", "Import", "Export", "Convert"})
        if (file.SectionExists(name))
            return name;
    return {};
}

std::unique_ptr<TConvertTypeOptions>
TConvertTypeOptions::FromSessionFile(const std::string& fileName) {
    return FromSessionFile(TIniFile(fileName));
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::FromSessionFile(const TIniFile& file) {
    std::string section = DetectSection(file);
    if (section.empty())
        return nullptr;
    auto options = std::make_unique<TConvertTypeOptions>();
    options->Load(file, section);
    if (options->SourceType.empty() || options->DestType.empty())
        return nullptr;
    return options;
}

std::string TConvertTypeOptions::FileTypeOfSession(const std::string& fileName) {
    return FileTypeOfSession(TIniFile(fileName));
}

std::string TConvertTypeOptions::FileTypeOfSession(const TIniFile& file) {
    std::string type = file.ReadString("Unload", "DestType");
    if (type.empty() || type == "SelectFile")
        type = file.ReadString("Unload", "FileType");
    return SameText(type, "CSV") ? "Txt" : type;
}

std::string TConvertTypeOptions::ItemWord(const std::string& sourceType) {
    return sourceType == "TableSet" ? "tables" : "files";
}

} // namespace tabulex
