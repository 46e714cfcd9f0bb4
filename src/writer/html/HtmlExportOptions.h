#pragma once

#include "writer/FileExportOptions.h"

namespace tabulex {

//! The HTML format has no settings: these options store no session keys, any two are equal,
//! and they only create and configure the writer.
class THtmlExportOptions : public TFileExportOptions {
public:
    std::string_view ClassName() const override { return "THtmlExportOptions"; }
    void Save(TIniFile& file, const std::string& section) const override {}
    void Load(const TIniFile& file, const std::string& section) override {}
    bool Equals(const TDataConvertModel& other) const override { return true; }
    //! Makes a THtmlWriter.
    void CreateWriter() override;
    //! Hands the destination structure to the writer.
    void ConfigWriter() override;
    std::string DefaultExtension() const override { return "html"; }
};

} // namespace tabulex
