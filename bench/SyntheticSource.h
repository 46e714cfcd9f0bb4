#pragma once

#include "SyntheticReader.h"
#include "run/ConvertItem.h"
#include "run/GridDataConverter.h"
#include "session/ConvertMiscOptions.h"
#include "source/SourceOptions.h"
#include "writer/dest/DestOptions.h"

#include <stdexcept>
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

//! Runs rows synthetic records through the record loop into dest; throws unless every row
//! was written, so a broken writer cannot pass for a fast one.
inline void ConvertSynthetic(int rows, TDestOptions& dest) {
    TSyntheticSource source(rows);
    TConvertMiscOptions misc;
    TConvertItem item;
    item.SourceOptions = &source;
    item.DestOptions = &dest;
    item.MiscOptions = &misc;
    TGridDataConverter converter;
    converter.ConvertItem = &item;
    converter.Execute();
    if (converter.Status.ErrorCount != 0 || converter.Status.ConvertedCount != rows)
        throw std::runtime_error("the record loop did not write every row");
}

} // namespace tabulex::bench
