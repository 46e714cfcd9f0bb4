/*
 * Describes the JSON destination as a static table with its page part, controller and package
 * factories, one file kind and its choice at rank 6. For folder exports it disables the array-name
 * edit rather than deleting it. BindControls finds that edit with FindControl, not
 * FindOptionalControl.
 */
#include "ui/dest/DestFormatUi.h"
#include "ui/dest/json/JsonExportController.h"
#include "ui_JsonExportPart.h"

namespace tabulex::ui {

namespace {

// A folder of files names each array after its item.
void TrimForFolder(QWidget* page) {
    // findChild gives null when the page has no such edit, and the edit is then left alone.
    if (auto* name = page->findChild<QWidget*>("edtArrayName"))
        name->setEnabled(false);
}

} // namespace

const TDestFormatUi& JsonFormatUi() {
    static const TDestFormatUi format{
        .Name = "Json",
        .NewPart = &NewFormatPart<Ui::JsonExportPart>,
        .TrimForFolder = TrimForFolder,
        .NewController = &MakeUnique<TJsonExportController, TExportController>,
        .NewPackage = &MakeUnique<TJsonExportUIPackage, TUIPackage>,
        .FileKinds = {{"json", "json", "Json file (*.json)|*.json"}},
        .Choices = {{"rbJSON", "JSON", "Json"}},
        .ChoiceRank = 6,
        .NumericColumns = true,
    };
    return format;
}

} // namespace tabulex::ui
