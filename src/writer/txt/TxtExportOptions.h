#pragma once

#include "writer/FileExportOptions.h"

namespace tabulex {

class TTxtWriter;

//! The settings of the delimited-text formats (TXT, CSV, TSV) in a session.
class TTxtExportOptions : public TFileExportOptions {
public:
    std::string_view ClassName() const override { return "TTxtExportOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void Assign(const TFileExportOptions& other) override;
    void CreateWriter() override;
    void ConfigWriter() override;
    //! The file type, or "txt" when it is empty.
    std::string DefaultExtension() const override;

    std::string DestDelimiter;
    std::string DestQuotedBy;
    bool DestQuotedNumber = true;
    bool DestHeader = false;
    bool DestTrailing = false;
    bool DestReplaceCRLF = true;
    //! "txt", "csv" or "tsv"; not saved.
    std::string FileType;

private:
    bool SameSettings(const TTxtExportOptions& other) const;
};

} // namespace tabulex
