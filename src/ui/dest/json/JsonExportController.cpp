#include "ui/dest/json/JsonExportController.h"

#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/json/JsonExportOptions.h"

namespace tabulex::ui {

void TJsonExportUIPackage::BindControls(QWidget* form) {
    cbbJsonFormat = FindControl<QComboBox>(form, "cbbJsonFormat");
    lblArrayName = FindOptionalControl<QLabel>(form, "lblArrayName");
    edtArrayName = FindControl<QLineEdit>(form, "edtArrayName");
}

TJsonExportView::TJsonExportView(TJsonExportUIPackage& package) : FPackage(package) {
    HookCombo(this, package.cbbJsonFormat);
    HookText(this, package.edtArrayName);
    connect(package.cbbJsonFormat, &QComboBox::currentTextChanged, this,
            [this] { UpdateArrayName(); });
    UpdateArrayName();
}

void TJsonExportView::UpdateArrayName() {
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

void TJsonExportController::SetOptions(TDataConvertModel* options) {
    TExportController::SetOptions(options);
    FJson = &CheckedCast<TJsonExportOptions>(options, "TDataConvertModel", "TJsonExportOptions");
}

void TJsonExportController::InitUI() {
    auto& package =
        CheckedCast<TJsonExportUIPackage>(FPackage, "TUIPackage", "TJsonExportUIPackage");
    SetView(std::make_unique<TJsonExportView>(package));
}

void TJsonExportController::LoadOptions() {
    auto& package = static_cast<TJsonExportUIPackage&>(*FPackage);
    View()->DisableEvents();
    SetComboText(package.cbbJsonFormat, Q(FJson->JsonFormat));
    package.edtArrayName->setText(Q(FJson->ArrayName));
    View()->EnableEvents();
    static_cast<TJsonExportView&>(*View()).UpdateArrayName();
}

void TJsonExportController::SaveOptions() {
    auto& package = static_cast<TJsonExportUIPackage&>(*FPackage);
    FJson->JsonFormat = S(package.cbbJsonFormat->currentText());
    if (package.edtArrayName->isEnabled())
        FJson->ArrayName = S(package.edtArrayName->text().trimmed());
}

void TJsonExportController::SourceItemChanged(TSourceOptions& source) {
    auto& package = static_cast<TJsonExportUIPackage&>(*FPackage);
    if (package.edtArrayName->isEnabled())
        package.edtArrayName->setText(Q(SourceItemName(source)));
}

} // namespace tabulex::ui
