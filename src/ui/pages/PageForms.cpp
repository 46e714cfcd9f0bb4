#include "ui/pages/PageForms.h"

#include "model/ConvertTypeOptions.h"
#include "ui/dest/DestPages.h"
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

template <class TForm>
QWidget* NewForm(QWidget* parent) {
    auto* page = new QWidget(parent);
    TForm form;
    form.setupUi(page);
    return page;
}

bool IsDestType(const std::string& type) {
    return FindOutputFormat(type) != nullptr;
}

QWidget* NewRunPage(bool sets, QWidget* parent) {
    QWidget* page = NewForm<Ui::TOutputDlg>(parent);
    if (!sets)
        delete page->findChild<QWidget*>("grpBatch");
    page->setObjectName(sets ? "TOutputAllDlg" : "TOutputDlg");
    return page;
}

} // namespace

QWidget* NewWizardPage(const std::string& itemType, const std::string& pageKind, QWidget* parent) {
    if (pageKind == "Source" && itemType == "Table")
        return NewForm<Ui::TOpenTableDlg>(parent);
    if (pageKind == "Source" && itemType == "Query")
        return NewForm<Ui::TOpenQueryDlg>(parent);
    if (pageKind == "SourceSet" && itemType == "TableSet")
        return NewForm<Ui::TSelectSourceDBSchemaDlg>(parent);
    if (pageKind == "Dest" && IsDestType(itemType))
        return NewDestPage(itemType, false, parent);
    const std::string base = TConvertTypeOptions::BaseType(itemType);
    if (pageKind == "DestSet" && itemType == base + "Set" && IsDestType(base))
        return NewDestPage(base, true, parent);
    if (pageKind == "Summary" && IsDestType(base))
        return NewForm<Ui::TSimpleSummaryDlg>(parent);
    if (pageKind == "Convert" && (itemType == "Table" || itemType == "Query"))
        return NewRunPage(false, parent);
    if (pageKind == "Convert" && itemType == "TableSet")
        return NewRunPage(true, parent);
    throw TUiError("Error ItemType/DlgType: " + itemType + "/" + pageKind);
}

QWidget* NewItemMapPage(QWidget* parent) {
    return NewForm<Ui::TItemMapDlg>(parent);
}

} // namespace tabulex::ui
