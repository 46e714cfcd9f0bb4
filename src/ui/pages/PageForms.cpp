/*
 * Maps an item type and a page kind to a new wizard page widget. The pairs are tested in a fixed
 * order, and TUiError is thrown when none fits. A destination type is any type FindOutputFormat
 * recognises.
 */
#include "ui/pages/PageForms.h"

#include "model/ConvertTypeOptions.h"
#include "ui/dest/DestPages.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui_TItemMapDlg.h"
#include "ui_TOpenQueryDlg.h"
#include "ui_TOpenTableDlg.h"
#include "ui_TOutputDlg.h"
#include "ui_TSelectSourceDBSchemaDlg.h"
#include "ui_TSimpleSummaryDlg.h"
#include "writer/OutputFormat.h"

namespace tabulex::ui {

namespace {

bool IsDestType(const std::string& type) {
    return FindOutputFormat(type) != nullptr;
}

QWidget* NewRunPage(bool sets, QWidget* parent) {
    QWidget* page = NewFormWidget<Ui::TOutputDlg>(parent);
    // A single run deletes the batch group from the output form. The object name then tells the
    // set form from the single one.
    if (!sets)
        delete page->findChild<QWidget*>("grpBatch");
    page->setObjectName(sets ? "TOutputAllDlg" : "TOutputDlg");
    return page;
}

} // namespace

QWidget* NewWizardPage(const std::string& itemType, const std::string& pageKind, QWidget* parent) {
    if (pageKind == "Source" && itemType == "Table")
        return NewFormWidget<Ui::TOpenTableDlg>(parent);
    if (pageKind == "Source" && itemType == "Query")
        return NewFormWidget<Ui::TOpenQueryDlg>(parent);
    if (pageKind == "SourceSet" && itemType == "TableSet")
        return NewFormWidget<Ui::TSelectSourceDBSchemaDlg>(parent);
    if (pageKind == "Dest" && IsDestType(itemType))
        return NewDestPage(itemType, false, parent);
    // DestSet needs the item type to equal BaseType's result plus "Set", with that base being a
    // destination type. The page is then built for the base with the set flag on.
    const std::string base = TConvertTypeOptions::BaseType(itemType);
    if (pageKind == "DestSet" && itemType == base + "Set" && IsDestType(base))
        return NewDestPage(base, true, parent);
    // Summary checks the base type, not the item type itself.
    if (pageKind == "Summary" && IsDestType(base))
        return NewFormWidget<Ui::TSimpleSummaryDlg>(parent);
    if (pageKind == "Convert" && (itemType == "Table" || itemType == "Query"))
        return NewRunPage(false, parent);
    if (pageKind == "Convert" && itemType == "TableSet")
        return NewRunPage(true, parent);
    // Every pair not matched above ends here, such as "Query" with "SourceSet".
    throw TUiError("Error ItemType/DlgType: " + itemType + "/" + pageKind);
}

QWidget* NewItemMapPage(QWidget* parent) {
    return NewFormWidget<Ui::TItemMapDlg>(parent);
}

} // namespace tabulex::ui
