#include "source/SourceSetChoiceOptions.h"

namespace tabulex {

void TSchemaChoiceOptions::Save(TIniFile& file, const std::string& section) const {
    SchemaOptions.Save(file, section);
    ItemsOptions.Save(file, section);
}

void TSchemaChoiceOptions::Load(const TIniFile& file, const std::string& section) {
    SchemaOptions.Load(file, section);
    ItemsOptions.Load(file, section);
}

bool TSchemaChoiceOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TSchemaChoiceOptions&>(other);
    return SchemaOptions.Equals(o.SchemaOptions) && ItemsOptions.Equals(o.ItemsOptions);
}

} // namespace tabulex
