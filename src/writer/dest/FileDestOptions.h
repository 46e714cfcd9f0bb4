/*
 * Declares the one-file destination. It pairs a TDestFileOptions, which holds the file name and
 * encoding, with an owned TFileExportOptions made for the destination type, and takes its column
 * map from TDestOptions. CreateWriter builds the writer from both. The writer belongs to the
 * export options, and this class only points at it.
 */
#pragma once

#include "writer/FileExportOptions.h"
#include "writer/dest/DestFileOptions.h"
#include "writer/dest/DestOptions.h"

#include <memory>

namespace tabulex {

//! A destination that is one file, with the export options of its format.
class TFileDestOptions : public TDestOptions {
public:
    // destType picks the export options through the session factory and cannot change later.
    explicit TFileDestOptions(const std::string& destType);
    ~TFileDestOptions() override;

    std::string_view ClassName() const override { return "TFileDestOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void CreateWriter() override;
    void FreeWriter() override;
    std::string Description() const override;
    std::string DestItemName() const override;

    // The non-const accessors let a folder container set the file name, encoding and export
    // options of each item.
    TDestFileOptions& FileOptions() { return FFileOptions; }
    const TDestFileOptions& FileOptions() const { return FFileOptions; }
    TFileExportOptions& ExportOptions() { return *FExportOptions; }
    const TFileExportOptions& ExportOptions() const { return *FExportOptions; }
    const std::string& DestType() const { return FDestType; }

private:
    std::string FieldsText() const;
    void LoadFields(const std::string& text);

    // The file options are held by value. The export options are held through a pointer because
    // their concrete type depends on destType.
    std::string FDestType;
    TDestFileOptions FFileOptions;
    std::unique_ptr<TFileExportOptions> FExportOptions;
};

} // namespace tabulex
