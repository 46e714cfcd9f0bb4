#include "writer/FileWriter.h"

#include "platform/Strings.h"

#include <cstdio>
#include <filesystem>

namespace tabulex {

std::string ExpandDateMacros(const std::string& name, const std::tm& moment) {
    if (name.find('#') == std::string::npos)
        return name;
    auto two = [](int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%02d", value);
        return std::string(text);
    };
    std::string result = ReplaceAllText(name, "#yyyy#", std::to_string(moment.tm_year + 1900));
    result = ReplaceAllText(result, "#mm#", two(moment.tm_mon + 1));
    result = ReplaceAllText(result, "#dd#", two(moment.tm_mday));
    result = ReplaceAllText(result, "#hh#", two(moment.tm_hour));
    result = ReplaceAllText(result, "#mi#", two(moment.tm_min));
    return ReplaceAllText(result, "#ss#", two(moment.tm_sec));
}

void TFileWriter::SetFileName(const std::string& name) {
    FileName = name;
    std::time_t now = std::time(nullptr);
    std::tm moment{};
    localtime_r(&now, &moment);
    ExpandedFileName = ExpandDateMacros(name, moment);
}

void TFileWriter::InitBySourceTableStruct(const TTableStruct& source) {
    TableName = source.TableName;
    if (DestFieldNames.empty())
        DestFieldNames = source.FieldNames;
    SourceFieldNames = source.FieldNames;
    SourceFieldTypes.clear();
    for (const auto& [name, type] : source.FieldTypes)
        if (!name.empty())
            SourceFieldTypes[name] = type;
}

void TFileWriter::SetDestTableStruct(const TTableStruct* dest) {
    DestTableStruct = dest;
    if (dest)
        DestFieldNames = dest->FieldNames;
}

void TFileWriter::ForceFileFolder() const {
    std::filesystem::path folder = std::filesystem::path(ExpandedFileName).parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
}

bool TFileWriter::IsNumericSourceField(std::size_t index) const {
    if (index >= SourceFieldNames.size())
        return false;
    auto it = SourceFieldTypes.find(SourceFieldNames[index]);
    return it != SourceFieldTypes.end() && IsNumericFieldType(it->second);
}

} // namespace tabulex
