#pragma once

#include "writer/FileExportOptions.h"

namespace tabulex {

//! The Excel settings of a session: the sheet to write, the rows per sheet, whether the
//! sheet is replaced or appended to, and whether an existing workbook is started anew.
class TExcelExportOptions : public TFileExportOptions {
public:
    std::string_view ClassName() const override { return "TExcelExportOptions"; }
    //! Keys "SheetName", "SaveType", "RecordLimit" and "ReplaceExistFile" (-1 or 0).
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void Assign(const TFileExportOptions& other) override;
    //! Makes a TDirectExcelWriter.
    void CreateWriter() override;
    //! Sheet name, rows per sheet, save type, the replace-file flag when the file exists,
    //! then the destination structure.
    void ConfigWriter() override;
    //! The sheet is named after the item.
    void SetItemName(const std::string& name) override { SheetName = name; }
    void SetItemNameWhereEmpty(const std::string& name) override {
        if (SheetName.empty())
            SheetName = name;
    }
    //! "Sheet: " + the sheet name.
    std::string ExportDescription() const override { return "Sheet: " + SheetName; }

    std::string SheetName;
    std::string SaveType;
    int RecordLimit = DefaultRecordLimit;
    bool ReplaceExistFile = false;

    static constexpr int DefaultRecordLimit = 65536;

private:
    bool SameSettings(const TExcelExportOptions& other) const;
};

//! A Boolean key as the Excel options store it: "True"/"False" in any letter case or an
//! integer, any non-zero integer being true; the default when missing or unreadable.
bool ReadExcelFlag(const TIniFile& file, const std::string& section, std::string_view key,
                   bool defaultValue);

} // namespace tabulex
