/*
 * Drives the XML options page: root and record element names and the field node type. The
 * controller loads the names with events muted. It then selects the saved node type only if the
 * combo lists it exactly, and warns otherwise. A change of source item sets the item name in the
 * options and reloads the whole page.
 */
#include "ui/dest/xml/XmlExportController.h"

#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "writer/xml/XmlExportOptions.h"

namespace tabulex::ui {

void TXmlExportUIPackage::BindControls(QWidget* form) {
    // The name edits are optional because the folder trim deletes them; the node-type box must be
    // found.
    edtRootName = FindOptionalControl<QLineEdit>(form, "edtRootName");
    edtRecordName = FindOptionalControl<QLineEdit>(form, "edtRecordName");
    cbbFieldNodeType = FindControl<QComboBox>(form, "cbbFieldNodeType");
}

TXmlExportView::TXmlExportView(TXmlExportUIPackage& package) : FPackage(package) {
    HookText(this, package.edtRootName);
    HookText(this, package.edtRecordName);
    HookCombo(this, package.cbbFieldNodeType);
}

bool TXmlExportView::Validate() {
    if (FPackage.cbbFieldNodeType->currentText().isEmpty())
        return Reject(FPackage.cbbFieldNodeType, "Choice Node Type");
    if (FPackage.edtRootName && FPackage.edtRootName->text().trimmed().isEmpty())
        return Reject(FPackage.edtRootName, "Input Root Name");
    if (FPackage.edtRecordName && FPackage.edtRecordName->text().trimmed().isEmpty())
        return Reject(FPackage.edtRecordName, "Input Record Name");
    return true;
}

void TXmlExportController::LoadOptions() {
    auto& package = Pack();
    View()->DisableEvents();
    if (package.edtRootName)
        package.edtRootName->setText(Q(Opts().RootName));
    if (package.edtRecordName)
        package.edtRecordName->setText(Q(Opts().RecordName));
    View()->EnableEvents();
    // No saved node type leaves the combo as it was.
    if (Opts().FieldNodeType.empty())
        return;
    View()->DisableEvents();
    // findText here uses its default exact, case-sensitive match, so "element" against a listed
    // "Element" counts as not listed.
    const bool listed = package.cbbFieldNodeType->findText(Q(Opts().FieldNodeType)) >= 0;
    if (listed)
        SetComboText(package.cbbFieldNodeType, Q(Opts().FieldNodeType));
    // Events are back on before the message box, and the combo keeps its previous choice.
    View()->EnableEvents();
    if (!listed)
        TUiMessages::Show(package.cbbFieldNodeType->window(),
                          Q("Can not set Node Type to \"" + Opts().FieldNodeType + "\"."));
}

void TXmlExportController::SaveOptions() {
    auto& package = Pack();
    if (package.edtRootName)
        Opts().RootName = S(package.edtRootName->text().trimmed());
    if (package.edtRecordName)
        Opts().RecordName = S(package.edtRecordName->text().trimmed());
    Opts().FieldNodeType = S(package.cbbFieldNodeType->currentText());
}

void TXmlExportController::SourceItemChanged(TSourceOptions& source) {
    // The reload replaces any unsaved name edits with the option values, and an unlisted node type
    // warns again.
    Opts().SetItemName(SourceItemName(source));
    LoadOptions();
}

} // namespace tabulex::ui
