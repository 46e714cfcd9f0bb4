/*
 * Describes the Excel destination as one static table built on first use. It names the format,
 * gives factories for its two-part page, controller and package, adds a separate controller and
 * package for folder exports, and lists its file kind and its choice at rank 4.
 */
#include "ui/dest/DestFormatUi.h"
#include "ui/dest/excel/ExcelExportController.h"
#include "ui_ExcelExportPart.h"
#include "ui_ExcelSetPart.h"

namespace tabulex::ui {

const TDestFormatUi& ExcelFormatUi() {
    static const TDestFormatUi format{
        .Name = "Excel",
        .NewPart = &NewFormatPart<Ui::ExcelExportPart, Ui::ExcelSetPart>,
        .NewController = &MakeUnique<TExcelExportController, TExportController>,
        .NewPackage = &MakeUnique<TExcelExportUIPackage, TUIPackage>,
        .NewFolderController = &MakeUnique<TExcelFolderContainController, TDataConvertController>,
        .NewFolderPackage = &MakeUnique<TExcelFolderContainUIPackage, TUIPackage>,
        .FileKinds = {{"excel", "xls", "Excel files (*.xls,*.xlsx)|*.xls;*.xlsx"}},
        .Choices = {{"rbExcel", "Excel", "Excel"}},
        .ChoiceRank = 4,
    };
    return format;
}

} // namespace tabulex::ui
