/*
 * Describes the Excel output format, built once on first call: the "Excel" destination type, the
 * xls and xlsx file kinds, factories for its export and folder options, no text encoding, the
 * "sheet" one-line option and "FileType" as the folder kind key.
 */
#include "writer/OutputFormat.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"

namespace tabulex {

const TOutputFormat& ExcelFormat() {
    static const TOutputFormat format{
        .Name = "Excel",
        .DestTypes = {"Excel"},
        .FileKinds = {{"xls", "Excel", {".xls", ""}}, {"xlsx", "Excel", {".xlsx", ""}}},
        .NewExportOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<TExcelExportOptions>();
        },
        .NewFolderContainOptions = []() -> std::unique_ptr<TObject> {
            return std::make_unique<TExcelFolderContainOptions>();
        },
        .Encoded = false,
        .OneLineOptions = {"sheet"},
        .FolderKindKey = "FileType",
    };
    return format;
}

} // namespace tabulex
