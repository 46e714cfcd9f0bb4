#include "ui/dest/xml/XmlExportController.h"

#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "writer/xml/XmlExportOptions.h"

namespace tabulex::ui {

void TXmlExportUIPackage::BindControls(QWidget* form) {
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

void TXmlExportController::SetOptions(TDataConvertModel* options) {
    TExportController::SetOptions(options);
    FXml = &CheckedCast<TXmlExportOptions>(options, "TDataConvertModel", "TXmlExportOptions");
}

void TXmlExportController::InitUI() {
    auto& package = CheckedCast<TXmlExportUIPackage>(FPackage, "TUIPackage", "TXmlExportUIPackage");
    SetView(std::make_unique<TXmlExportView>(package));
}

void TXmlExportController::LoadOptions() {
    auto& package = static_cast<TXmlExportUIPackage&>(*FPackage);
    View()->DisableEvents();
    if (package.edtRootName)
        package.edtRootName->setText(Q(FXml->RootName));
    if (package.edtRecordName)
        package.edtRecordName->setText(Q(FXml->RecordName));
    View()->EnableEvents();
    if (FXml->FieldNodeType.empty())
        return;
    View()->DisableEvents();
    const bool listed = package.cbbFieldNodeType->findText(Q(FXml->FieldNodeType)) >= 0;
    if (listed)
        SetComboText(package.cbbFieldNodeType, Q(FXml->FieldNodeType));
    View()->EnableEvents();
    if (!listed)
        TUiMessages::Show(package.cbbFieldNodeType->window(),
                          Q("Can not set Node Type to \"" + FXml->FieldNodeType + "\"."));
}

void TXmlExportController::SaveOptions() {
    auto& package = static_cast<TXmlExportUIPackage&>(*FPackage);
    if (package.edtRootName)
        FXml->RootName = S(package.edtRootName->text().trimmed());
    if (package.edtRecordName)
        FXml->RecordName = S(package.edtRecordName->text().trimmed());
    FXml->FieldNodeType = S(package.cbbFieldNodeType->currentText());
}

void TXmlExportController::SourceItemChanged(TSourceOptions& source) {
    FXml->SetItemName(SourceItemName(source));
    LoadOptions();
}

} // namespace tabulex::ui
