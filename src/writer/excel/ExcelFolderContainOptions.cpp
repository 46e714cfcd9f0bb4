/*
 * Keeps the settings of an Excel folder destination and, for each item, points the item's file
 * destination at a workbook in that folder. Load reads the folder, the workbook type and the row
 * limit. Extension turns the type into xls or xlsx. ConfigItem requires Excel export options and
 * overwrites their sheet, save mode and limit.
 */
#include "writer/excel/ExcelFolderContainOptions.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/excel/ExcelExportOptions.h"

#include <stdexcept>

namespace tabulex {

void TExcelFolderContainOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "DestFolder", DestFolder);
    file.WriteString(section, "FileType", FileType);
    file.WriteInteger(section, "RecordLimit", RecordLimit);
}

void TExcelFolderContainOptions::Load(const TIniFile& file, const std::string& section) {
    DestFolder = file.ReadString(section, "DestFolder");
    if (DestFolder.empty())
        DestFolder = file.ReadString(section, "DataFolder");
    // NativePath runs after the fallback, so a value from either key is converted.
    DestFolder = NativePath(DestFolder);
    FileType = file.ReadString(section, "FileType");
    // 65536 rows per sheet when the key is absent.
    RecordLimit = static_cast<int>(file.ReadInteger(section, "RecordLimit", 65536));
}

bool TExcelFolderContainOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TExcelFolderContainOptions*>(&other);
    return o && DestFolder == o->DestFolder && FileType == o->FileType &&
           RecordLimit == o->RecordLimit;
}

std::string TExcelFolderContainOptions::Extension() const {
    const std::string type(Trim(FileType));
    // The long labels must match exactly, while the short forms may use any letter case; " XLS "
    // trims to "XLS" and gives xls.
    if (type == "Xls (Excel)" || SameText(type, "xls"))
        return "xls";
    // A session written by hand may leave the type out, or give "Excel", the key's other
    // meaning (the session's format, which makes a bare .ula a folder of workbooks): neither
    // picks a workbook format, so the current one.
    if (type.empty() || SameText(type, "Excel") || type == "Xlsx (Excel 2007)" ||
        SameText(type, "xlsx"))
        return "xlsx";
    throw std::runtime_error("Unknown Excel file type (FileType) \"" + FileType +
                             "\": use Xls or Xlsx");
}

void TExcelFolderContainOptions::ConfigItem(const std::string& sourceName,
                                            const std::string& destName, TFileDestOptions& dest) {
    auto* excel = dynamic_cast<TExcelExportOptions*>(&dest.ExportOptions());
    if (!excel)
        throw std::runtime_error("Cast Error: TFileExportOptions to TExcelExportOptions, Real "
                                 "type: " +
                                 std::string(dest.ExportOptions().ClassName()));
    excel->SheetName = destName;
    // The workbook is named after the source item, while the sheet takes destName; type "Xlsx"
    // gives folder/CleanName(sourceName).xlsx.
    dest.FileOptions().FileName = InFolder(DestFolder, CleanName(sourceName) + "." + Extension());
    // Every item starts a fresh workbook and replaces its sheet, whatever the loaded options held.
    excel->ReplaceExistFile = true;
    excel->SaveType = "Replace";
    excel->RecordLimit = RecordLimit;
}

} // namespace tabulex
