#pragma once

#include "model/DataConvertModel.h"
#include "platform/ClassName.h"
#include "source/SourceItemsOptions.h"
#include "source/SourceSchemaOptions.h"

#include <string>
#include <vector>

namespace tabulex {

//! Which items an N-item source set covers.
class TSourceSetChoiceOptions : public TNamed<TSourceSetChoiceOptions, TDataConvertModel> {
public:
    virtual const std::vector<std::string>& Items() const = 0;
    virtual std::string Schema() const = 0;
};

//! Tables chosen from one schema.
class TSchemaChoiceOptions : public TNamed<TSchemaChoiceOptions, TSourceSetChoiceOptions> {
public:
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    const std::vector<std::string>& Items() const override { return ItemsOptions.SelectedItems; }
    std::string Schema() const override { return SchemaOptions.SourceSchema; }

    TSourceSchemaOptions SchemaOptions;
    TSourceItemsOptions ItemsOptions;
};

} // namespace tabulex
