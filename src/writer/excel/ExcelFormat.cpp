#include "writer/OutputFormat.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"

namespace tabulex {

const TOutputFormat& ExcelFormat() {
    static const TOutputFormat format{
        "Excel",
        {"Excel"},
        {{"xls", "Excel", {".xls", ""}}, {"xlsx", "Excel", {".xlsx", ""}}},
        []() -> std::unique_ptr<TObject> { return std::make_unique<TExcelExportOptions>(); },
        []() -> std::unique_ptr<TObject> {
            return std::make_unique<TExcelFolderContainOptions>();
        }};
    return format;
}

} // namespace tabulex
