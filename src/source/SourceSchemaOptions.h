#pragma once

#include "model/DataConvertModel.h"
#include "platform/ClassName.h"

#include <string>
#include <vector>

namespace tabulex {

//! The schema a table source reads from, and whether its views are offered beside the tables.
class TSourceSchemaOptions : public TNamed<TSourceSchemaOptions, TDataConvertModel> {
public:
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    //! The schema's tables, then its views when ShowViews is set, from the dictionary.
    std::vector<std::string> ItemNames() const;

    std::string SourceSchema;
    bool ShowViews = false;
};

} // namespace tabulex
