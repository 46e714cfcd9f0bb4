#include "ui/pages/SummaryControllers.h"

#include "platform/Folders.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "ui/dest/DestFileController.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/pages/PageHooks.h"

#include <QDate>
#include <limits>

namespace tabulex::ui {

std::string DefaultLogFile() {
    std::filesystem::path folder = ApplicationDataFolder();
    try {
        EnsureFolder(folder);
    } catch (const std::exception&) {
        // The box still shows the name; choosing it reports why it cannot be made.
    }
    return (folder / (QDate::currentDate().toString("yyyyMMdd").toStdString() + ".log")).string();
}

void TConvertRowsSelectUIPackage::BindControls(QWidget* form) {
    cbbConvertRows = FindControl<QComboBox>(form, "cbbConvertRows");
    edtConvertRows = FindControl<QSpinBox>(form, "edtConvertRows");
    lblSkipRows = FindControl<QLabel>(form, "lblSkipRows");
    edtSkipRows = FindControl<QSpinBox>(form, "edtSkipRows");
}

TConvertRowsSelectUIPackage& TConvertRowsSelectController::Package() const {
    return CheckedCast<TConvertRowsSelectUIPackage>(FPackage, "TUIPackage",
                                                    "TConvertRowsSelectUIPackage");
}

void TConvertRowsSelectController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FRows = &CheckedCast<TConvertRowsSelectOptions>(options, "TDataConvertModel",
                                                    "TConvertRowsSelectOptions");
}

void TConvertRowsSelectController::InitUI() {
    auto view = std::make_unique<TPageView>();
    TConvertRowsSelectUIPackage& p = Package();
    p.cbbConvertRows->addItems({"All", "Part"});
    p.edtConvertRows->setRange(0, std::numeric_limits<int>::max());
    p.edtSkipRows->setRange(0, std::numeric_limits<int>::max());
    view->RegisterEvent(p.cbbConvertRows, "OnChange");
    QObject::connect(p.cbbConvertRows, &QComboBox::currentTextChanged, view.get(),
                     [this](const QString& text) { ShowPart(text == "Part"); });
    ShowPart(false);
    SetView(std::move(view));
}

void TConvertRowsSelectController::ShowPart(bool part) {
    TConvertRowsSelectUIPackage& p = Package();
    p.edtConvertRows->setVisible(part);
    p.lblSkipRows->setVisible(part);
    p.edtSkipRows->setVisible(part);
}

void TConvertRowsSelectController::LoadOptions() {
    TConvertRowsSelectUIPackage& p = Package();
    View()->DisableEvents();
    SetComboText(p.cbbConvertRows, Q(FRows->LoadRowsType));
    ShowPart(FRows->IsPart());
    p.edtConvertRows->setValue(FRows->LoadRows);
    p.edtSkipRows->setValue(FRows->SkipRows);
    View()->EnableEvents();
}

void TConvertRowsSelectController::SaveOptions() {
    TConvertRowsSelectUIPackage& p = Package();
    FRows->LoadRowsType = S(p.cbbConvertRows->currentText());
    FRows->LoadRows = p.cbbConvertRows->currentText() == "Part" ? p.edtConvertRows->value() : 0;
    FRows->SkipRows = p.edtSkipRows->value();
}

void TConvertMiscUIPackage::BindControls(QWidget* form) {
    edtErrorsToAllow = FindControl<QSpinBox>(form, "edtErrorsToAllow");
    edtLogFile = FindControl<QLineEdit>(form, "edtLogFile");
    btnLogFile = FindOptionalControl<QToolButton>(form, "btnLogFile");
}

TConvertMiscUIPackage& TConvertMiscController::Package() const {
    return CheckedCast<TConvertMiscUIPackage>(FPackage, "TUIPackage", "TConvertMiscUIPackage");
}

void TConvertMiscController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FMisc = &CheckedCast<TConvertMiscOptions>(options, "TDataConvertModel", "TConvertMiscOptions");
}

void TConvertMiscController::InitUI() {
    auto view = std::make_unique<TPageView>();
    TConvertMiscUIPackage& p = Package();
    p.edtErrorsToAllow->setRange(0, std::numeric_limits<int>::max());
    p.edtLogFile->setReadOnly(true);
    if (p.btnLogFile)
        QObject::connect(p.btnLogFile, &QToolButton::clicked, view.get(), [this] {
            QString file = TPageHooks::ChooseFile(Package().edtLogFile->window(), "Log File",
                                                  "Log file (*.log);;All files (*)", true);
            if (!file.isEmpty())
                SetLogFile(file);
        });
    SetView(std::move(view));
}

bool TConvertMiscController::SetLogFile(const QString& fileName) {
    const std::string reason = CannotCreateReason(S(fileName));
    if (!reason.empty()) {
        Package().edtLogFile->clear();
        return View()->Reject(Package().edtLogFile, "Can not create log file \"" + fileName +
                                                        "\": " + Q(reason) +
                                                        ", please select another file.");
    }
    Package().edtLogFile->setText(fileName);
    return true;
}

void TConvertMiscController::LoadOptions() {
    TConvertMiscUIPackage& p = Package();
    View()->DisableEvents();
    p.edtErrorsToAllow->setValue(FMisc->ErrorsToAllow);
    p.edtLogFile->setText(Q(FMisc->LogFile.empty() ? DefaultLogFile() : FMisc->LogFile));
    View()->EnableEvents();
}

void TConvertMiscController::SaveOptions() {
    FMisc->ErrorsToAllow = Package().edtErrorsToAllow->value();
    FMisc->LogFile = S(Package().edtLogFile->text());
}

} // namespace tabulex::ui
