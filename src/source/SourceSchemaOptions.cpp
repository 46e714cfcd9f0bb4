#include "source/SourceSchemaOptions.h"

#include "platform/IniFile.h"
#include "source/DBDictionary.h"
#include "source/DBObjectFactory.h"

namespace tabulex {

void TSourceSchemaOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "SourceSchema", SourceSchema);
    file.WriteBool(section, "ShowViews", ShowViews);
}

void TSourceSchemaOptions::Load(const TIniFile& file, const std::string& section) {
    SourceSchema = file.ReadString(section, "SourceSchema");
    if (SourceSchema.empty())
        SourceSchema = file.ReadString(section, "Schema");
    ShowViews = file.ReadBool(section, "ShowViews", false);
}

bool TSourceSchemaOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TSourceSchemaOptions&>(other);
    return SourceSchema == o.SourceSchema && ShowViews == o.ShowViews;
}

std::vector<std::string> TSourceSchemaOptions::ItemNames() const {
    TDBDictionary& dictionary = TDBObjectFactory::Source().Dictionary();
    std::vector<std::string> names = dictionary.GetTables(SourceSchema);
    if (ShowViews)
        for (std::string& view : dictionary.GetViews(SourceSchema))
            names.push_back(std::move(view));
    return names;
}

} // namespace tabulex
