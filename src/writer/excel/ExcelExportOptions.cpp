/*
 * Stores the Excel export settings in a session's INI section, compares and copies them only
 * between Excel options objects, and prepares a TDirectExcelWriter from them. The replace flag is
 * written as -1 or 0 and read back leniently.
 */
#include "writer/excel/ExcelExportOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "writer/excel/ExcelWriter.h"

#include <charconv>
#include <filesystem>

namespace tabulex {

bool ReadExcelFlag(const TIniFile& file, const std::string& section, std::string_view key,
                   bool defaultValue) {
    std::string text(Trim(file.ReadString(section, key)));
    if (SameText(text, "true"))
        return true;
    if (SameText(text, "false"))
        return false;
    // " 1" trims to "1" and gives true, and "-1" also gives true; "yes" fails to parse and "2x"
    // leaves a character unread, so both give the default.
    long long number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return number != 0;
}

void TExcelExportOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "SheetName", SheetName);
    file.WriteString(section, "SaveType", SaveType);
    file.WriteInteger(section, "RecordLimit", RecordLimit);
    // Written as the text options write their flags: -1 for true.
    file.WriteInteger(section, "ReplaceExistFile", ReplaceExistFile ? -1 : 0);
}

void TExcelExportOptions::Load(const TIniFile& file, const std::string& section) {
    SheetName = file.ReadString(section, "SheetName");
    SaveType = file.ReadString(section, "SaveType");
    // A missing key keeps 65536 rows per sheet.
    RecordLimit = static_cast<int>(file.ReadInteger(section, "RecordLimit", DefaultRecordLimit));
    ReplaceExistFile = ReadExcelFlag(file, section, "ReplaceExistFile", false);
}

bool TExcelExportOptions::SameSettings(const TExcelExportOptions& o) const {
    return SheetName == o.SheetName && SaveType == o.SaveType && RecordLimit == o.RecordLimit &&
           ReplaceExistFile == o.ReplaceExistFile;
}

bool TExcelExportOptions::Equals(const TDataConvertModel& other) const {
    const auto* o = dynamic_cast<const TExcelExportOptions*>(&other);
    // Any other options type compares as unequal instead of failing a cast.
    return o && SameSettings(*o);
}

void TExcelExportOptions::Assign(const TFileExportOptions& other) {
    const auto* o = dynamic_cast<const TExcelExportOptions*>(&other);
    // Options of another format are ignored and leave these settings unchanged.
    if (!o)
        return;
    SheetName = o->SheetName;
    SaveType = o->SaveType;
    RecordLimit = o->RecordLimit;
    ReplaceExistFile = o->ReplaceExistFile;
}

void TExcelExportOptions::CreateWriter() {
    SetWriter(std::make_unique<TDirectExcelWriter>());
}

void TExcelExportOptions::ConfigWriter() {
    // Assumes the writer is the TExcelWriter that CreateWriter made.
    auto& writer = static_cast<TExcelWriter&>(*Writer());
    writer.SetSheetName(SheetName);
    writer.SetRecordsPerSheet(RecordLimit);
    writer.SetSaveType(SaveType);
    std::error_code ec;
    // An error from exists counts as no file, so BackupFile is then not called.
    if (std::filesystem::exists(writer.ExpandedFileName, ec))
        writer.BackupFile(ReplaceExistFile);
    writer.SetDestTableStruct(&DestTableStruct());
}

} // namespace tabulex
