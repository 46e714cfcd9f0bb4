/*
 * Describes the SQL destination as a static table with its page part, controller and package
 * factories, one file kind and its choice at rank 0. For folder exports it deletes the table, mode
 * and update-key controls, which the package then binds as null.
 */
#include "ui/dest/DestFormatUi.h"
#include "ui/dest/sql/SqlExportController.h"
#include "ui_SqlExportPart.h"

namespace tabulex::ui {

namespace {

// A folder of files takes its table names and modes from each item.
void TrimForFolder(QWidget* page) {
    // DeleteControls skips any name the page does not have.
    DeleteControls(page,
                   {"lblTable", "edtTable", "lblMode", "cbbMode", "lblUpdateKey", "edtUpdateKey"});
}

} // namespace

const TDestFormatUi& SqlFormatUi() {
    static const TDestFormatUi format{
        .Name = "Sql",
        .NewPart = &NewFormatPart<Ui::SqlExportPart>,
        .TrimForFolder = TrimForFolder,
        .NewController = &MakeUnique<TSqlExportController, TExportController>,
        .NewPackage = &MakeUnique<TSqlExportUIPackage, TUIPackage>,
        .FileKinds = {{"sql", "sql", "Sql file (*.sql)|*.sql"}},
        .Choices = {{"rbSQL", "SQL", "Sql"}},
        .ChoiceRank = 0,
        .NumericColumns = true,
    };
    return format;
}

} // namespace tabulex::ui
