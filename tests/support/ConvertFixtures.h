/*
 * Test doubles for running one conversion item in memory: TMemorySourceOptions feeds fixed rows
 * through a memory reader, and TTxtDestOptions builds a text writer on each PrepareConvert.
 * TLoopRun wires both into a TConvertItem with its own row and misc options and runs it through
 * TGridDataConverter. Saving, loading and SQL preparation are no-ops, so nothing touches an ini
 * file or a database.
 */
#pragma once

#include "platform/IniFile.h"
#include "run/ConvertItem.h"
#include "run/GridDataConverter.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "source/MemoryDataReader.h"
#include "source/SourceOptions.h"
#include "writer/dest/DestOptions.h"
#include "writer/txt/TxtWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabulex::test {

//! Source options over rows held in memory.
class TMemorySourceOptions : public TSourceOptions {
public:
    // Each name gets the type at the same index, and names past the end of types get ftWideString:
    // with two names and one type, only the first name takes that type and the second is
    // ftWideString.
    TMemorySourceOptions(std::vector<std::string> names, std::vector<TMemoryDataReader::Row> rows,
                         std::vector<TFieldType> types = {})
        : FReader(names, std::move(rows)) {
        FStruct.TableName = "Mem";
        FStruct.FieldNames = names;
        for (std::size_t i = 0; i < names.size(); ++i)
            FStruct.FieldTypes[names[i]] = i < types.size() ? types[i] : ftWideString;
    }
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    void PrepareConvert() override {}
    std::string SourceDescription() const override { return "From Memory"; }
    void PrepareSampleSql() override {}
    void PrepareExportSql() override {}
    void SetupTableStruct() override {}
    TDataReader* DataReader() override { return &FReader; }
    const TTableStruct& TableStruct() const override { return FStruct; }
    const TSampleRows& SampleRows() const override { return FSample; }
    // Both counts come from the reader, so every column counts as selected.
    int SelectedColumnCount() const override { return FReader.ColumnCount(); }
    int OriginColumnCount() const override { return FReader.ColumnCount(); }
    TMemoryDataReader& Reader() { return FReader; }

private:
    TMemoryDataReader FReader;
    TTableStruct FStruct;
    TSampleRows FSample;
};

//! Destination options that make a TTxtWriter (or a subclass) and let the test set it up.
class TTxtDestOptions : public TDestOptions {
public:
    using TFactory = std::function<std::unique_ptr<TTxtWriter>()>;
    using TSetup = std::function<void(TTxtWriter&)>;

    TTxtDestOptions(std::string fileName, TSetup setup, TFactory factory = nullptr)
        : FFileName(std::move(fileName)), FSetup(std::move(setup)), FFactory(std::move(factory)) {}
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
    // Each call builds a fresh writer and drops the one from the last call; the factory lets a
    // test supply a TTxtWriter subclass. The file name and UTF-8 are set before FSetup, so the
    // test's setup can change them.
    void PrepareConvert() override {
        FWriter = FFactory ? FFactory() : std::make_unique<TTxtWriter>();
        FWriter->SetFileName(FFileName);
        FWriter->SetEncoding("UTF-8");
        if (FSetup)
            FSetup(*FWriter);
        ++PrepareCount;
    }
    TDataWriter* DataWriter() override { return FWriter.get(); }
    // Counts PrepareConvert calls for the test to compare.
    int PrepareCount = 0;

private:
    std::string FFileName;
    TSetup FSetup;
    TFactory FFactory;
    std::unique_ptr<TTxtWriter> FWriter;
};

//! One item run through the record loop, with every option object it needs.
struct TLoopRun {
    // Item holds pointers to Rows and Misc in this object and to the caller's source and dest,
    // which must outlive every Run.
    TLoopRun(TSourceOptions& source, TDestOptions& dest) {
        Item.SourceOptions = &source;
        Item.DestOptions = &dest;
        Item.RowsSelectOptions = &Rows;
        Item.MiscOptions = &Misc;
        Converter.ConvertItem = &Item;
    }
    //! Runs the item; an exception leaves the message in Failure.
    bool Run() {
        try {
            return Converter.Execute();
        } catch (const std::exception& e) {
            Failure = e.what();
            return false;
        }
    }

    //! Runs this item and then second into the same writer, as the items of a session that
    //! puts several tables into one file do; false when either fails.
    bool RunWithSharedWriter(TSourceOptions& second) {
        // The first run is marked first and not last, the second last and not first, both over the
        // same dest options and so the same writer; a failed first run returns before the second
        // source is set.
        TDestOptions& dest = *Item.DestOptions;
        dest.SharedWriter = true;
        Item.IsMultiItem = true;
        dest.IsFirstItem = true;
        dest.IsLastItem = false;
        if (!Run())
            return false;
        Item.SourceOptions = &second;
        dest.IsFirstItem = false;
        dest.IsLastItem = true;
        return Run();
    }

    TConvertRowsSelectOptions Rows;
    TConvertMiscOptions Misc;
    TConvertItem Item;
    TGridDataConverter Converter;
    std::string Failure;
};

} // namespace tabulex::test
