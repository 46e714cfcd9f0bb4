#pragma once

#include "writer/dest/DestSetContainOptions.h"

#include <string>

namespace tabulex {

//! A folder of workbooks, one per item, each item in a sheet named after it.
class TExcelFolderContainOptions : public TDestSetContainOptions {
public:
    std::string_view ClassName() const override { return "TExcelFolderContainOptions"; }
    //! Keys "DestFolder", "FileType" and "RecordLimit".
    void Save(TIniFile& file, const std::string& section) const override;
    //! An empty "DestFolder" falls back to the older key "DataFolder".
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    //! The item's workbook is folder/CleanName(sourceName).xls or .xlsx by the file type, its
    //! sheet destName; it starts a new workbook (an existing file becomes ".bak") and
    //! replaces the sheet; rows per sheet come from RecordLimit.
    void ConfigItem(const std::string& sourceName, const std::string& destName,
                    TFileDestOptions& dest) override;
    std::string Folder() const override { return DestFolder; }
    //! "xls" for "Xls (Excel)" or xls in any letter case, "xlsx" for "Xlsx (Excel 2007)",
    //! xlsx in any letter case or no type; throws for any other type.
    std::string Extension() const;

    std::string DestFolder;
    std::string FileType;
    int RecordLimit = 65536;
};

} // namespace tabulex
