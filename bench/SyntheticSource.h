#pragma once

#include "SyntheticReader.h"
#include "source/SourceOptions.h"

#include <string>

namespace tabulex::bench {

//! Source options over a TSyntheticReader: the fields "Field0"... with the even ones typed
//! as integers and the odd ones as texts.
class TSyntheticSource : public TSourceOptions {
public:
    explicit TSyntheticSource(int rows) : FReader(rows) {
        for (int i = 0; i < TSyntheticReader::kColumns; ++i) {
            FStruct.FieldNames.push_back("Field" + std::to_string(i));
            FStruct.FieldTypes[FStruct.FieldNames.back()] = i % 2 ? ftWideString : ftInteger;
        }
    }
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void PrepareConvert() override {}
    std::string SourceDescription() const override { return "From Synthetic"; }
    void PrepareSampleSql() override {}
    void PrepareExportSql() override {}
    void SetupTableStruct() override {}
    TDataReader* DataReader() override { return &FReader; }
    const TTableStruct& TableStruct() const override { return FStruct; }
    const TSampleRows& SampleRows() const override { return FSample; }
    int SelectedColumnCount() const override { return TSyntheticReader::kColumns; }
    int OriginColumnCount() const override { return TSyntheticReader::kColumns; }

private:
    TSyntheticReader FReader;
    TTableStruct FStruct;
    TSampleRows FSample;
};

} // namespace tabulex::bench
