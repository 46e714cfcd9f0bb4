/*
 * Drives the JSON options page. The package binds the layout combo and the array-name controls.
 * The view hooks their change events and shows the array name only for the "Array With Name"
 * layout. The controller copies TJsonExportOptions into the controls with events muted and back
 * out on save. It also follows the source item's name while the name edit is enabled.
 */
#include "ui/dest/json/JsonExportController.h"

#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/json/JsonExportOptions.h"

namespace tabulex::ui {

void TJsonExportUIPackage::BindControls(QWidget* form) {
    cbbJsonFormat = FindControl<QComboBox>(form, "cbbJsonFormat");
    // The label is optional and is checked for null before each use; the combo and the edit must
    // be found.
    lblArrayName = FindOptionalControl<QLabel>(form, "lblArrayName");
    edtArrayName = FindControl<QLineEdit>(form, "edtArrayName");
}

TJsonExportView::TJsonExportView(TJsonExportUIPackage& package) : FPackage(package) {
    HookCombo(this, package.cbbJsonFormat);
    HookText(this, package.edtArrayName);
    connect(package.cbbJsonFormat, &QComboBox::currentTextChanged, this,
            [this] { UpdateArrayName(); });
    // Sets the starting visibility, since no text change has fired yet.
    UpdateArrayName();
}

void TJsonExportView::UpdateArrayName() {
    // TrimForFolder disables this edit for folder exports, so there it stays hidden whatever the
    // layout.
    const bool shown = FPackage.edtArrayName->isEnabled() &&
                       FPackage.cbbJsonFormat->currentText() == "Array With Name";
    FPackage.edtArrayName->setVisible(shown);
    if (FPackage.lblArrayName)
        FPackage.lblArrayName->setVisible(shown);
}

bool TJsonExportView::Validate() {
    if (FPackage.cbbJsonFormat->currentText().isEmpty())
        return Reject(FPackage.cbbJsonFormat, "Choice JSON Format");
    return true;
}

void TJsonExportController::LoadOptions() {
    auto& package = Pack();
    View()->DisableEvents();
    SetComboText(package.cbbJsonFormat, Q(Opts().JsonFormat));
    package.edtArrayName->setText(Q(Opts().ArrayName));
    View()->EnableEvents();
    // Rerun after loading because currentTextChanged fires only on a real change: a saved layout
    // equal to the one already shown would leave the visibility stale.
    TypedView().UpdateArrayName();
}

void TJsonExportController::SaveOptions() {
    auto& package = Pack();
    Opts().JsonFormat = S(package.cbbJsonFormat->currentText());
    // A disabled edit (folder mode) leaves the stored ArrayName as it was.
    if (package.edtArrayName->isEnabled())
        Opts().ArrayName = S(package.edtArrayName->text().trimmed());
}

void TJsonExportController::SourceItemChanged(TSourceOptions& source) {
    auto& package = Pack();
    // Only an enabled edit follows the source, so folder exports keep their per-item names.
    if (package.edtArrayName->isEnabled())
        package.edtArrayName->setText(Q(SourceItemName(source)));
}

} // namespace tabulex::ui
