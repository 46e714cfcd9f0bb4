/*
 * Drives the summary page's two groups: how many rows to convert and skip, and errors allowed with
 * the log file. Each controller binds widgets by name, then sets ranges and signal hooks in
 * NewView. LoadOptions copies options into the widgets with page events off, and SaveOptions
 * copies them back. DefaultLogFile supplies the log name when none is saved.
 */
#include "ui/pages/SummaryControllers.h"

#include "platform/Folders.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "ui/dest/DestFileController.h"
#include "ui/framework/Controls.h"
#include "ui/pages/PageHooks.h"

#include <QDate>
#include <limits>

namespace tabulex::ui {

std::string DefaultLogFile() {
    std::filesystem::path folder = ApplicationDataFolder();
    try {
        // Creating the folder is best effort; if it fails, the name is still returned.
        EnsureFolder(folder);
    } catch (const std::exception&) {
        // The box still shows the name; choosing it reports why it cannot be made.
    }
    // The name is today's date as eight digits, yyyyMMdd, with ".log" added.
    return (folder / (QDate::currentDate().toString("yyyyMMdd").toStdString() + ".log")).string();
}

void TConvertRowsSelectUIPackage::BindControls(QWidget* form) {
    cbbConvertRows = FindControl<QComboBox>(form, "cbbConvertRows");
    edtConvertRows = FindControl<QSpinBox>(form, "edtConvertRows");
    lblSkipRows = FindControl<QLabel>(form, "lblSkipRows");
    edtSkipRows = FindControl<QSpinBox>(form, "edtSkipRows");
}

std::unique_ptr<TPageView> TConvertRowsSelectController::NewView(TConvertRowsSelectUIPackage& p) {
    auto view = std::make_unique<TPageView>();
    // The item text "Part" is compared at two other places, so renaming an item breaks the Part
    // switch.
    p.cbbConvertRows->addItems({"All", "Part"});
    // Without these ranges a QSpinBox stops at its default maximum of 99.
    p.edtConvertRows->setRange(0, std::numeric_limits<int>::max());
    p.edtSkipRows->setRange(0, std::numeric_limits<int>::max());
    view->RegisterEvent(p.cbbConvertRows, "OnChange");
    QObject::connect(p.cbbConvertRows, &QComboBox::currentTextChanged, view.get(),
                     [this](const QString& text) { ShowPart(text == "Part"); });
    // The count and skip boxes start hidden until LoadOptions shows what the options say.
    ShowPart(false);
    return view;
}

void TConvertRowsSelectController::ShowPart(bool part) {
    TConvertRowsSelectUIPackage& p = Pack();
    p.edtConvertRows->setVisible(part);
    p.lblSkipRows->setVisible(part);
    p.edtSkipRows->setVisible(part);
}

void TConvertRowsSelectController::LoadOptions() {
    TConvertRowsSelectUIPackage& p = Pack();
    View()->DisableEvents();
    SetComboText(p.cbbConvertRows, Q(Opts().LoadRowsType));
    // ShowPart is called directly, so visibility follows the saved type whether or not the
    // text-change signal fires while events are off.
    ShowPart(Opts().IsPart());
    p.edtConvertRows->setValue(Opts().LoadRows);
    p.edtSkipRows->setValue(Opts().SkipRows);
    View()->EnableEvents();
}

void TConvertRowsSelectController::SaveOptions() {
    TConvertRowsSelectUIPackage& p = Pack();
    Opts().LoadRowsType = S(p.cbbConvertRows->currentText());
    // With "All" the saved count is 0. SkipRows is saved in both cases, even while its box is
    // hidden.
    Opts().LoadRows = p.cbbConvertRows->currentText() == "Part" ? p.edtConvertRows->value() : 0;
    Opts().SkipRows = p.edtSkipRows->value();
}

void TConvertMiscUIPackage::BindControls(QWidget* form) {
    edtErrorsToAllow = FindControl<QSpinBox>(form, "edtErrorsToAllow");
    edtLogFile = FindControl<QLineEdit>(form, "edtLogFile");
    // The browse button is optional, so the handler below is connected only when the form has one.
    btnLogFile = FindOptionalControl<QToolButton>(form, "btnLogFile");
}

std::unique_ptr<TPageView> TConvertMiscController::NewView(TConvertMiscUIPackage& p) {
    auto view = std::make_unique<TPageView>();
    p.edtErrorsToAllow->setRange(0, std::numeric_limits<int>::max());
    // Read-only, so a log name reaches the box only through SetLogFile or LoadOptions.
    p.edtLogFile->setReadOnly(true);
    if (p.btnLogFile)
        QObject::connect(p.btnLogFile, &QToolButton::clicked, view.get(), [this] {
            QString file = TPageHooks::ChooseFile(Pack().edtLogFile->window(), "Log File",
                                                  "Log file (*.log);;All files (*)", true);
            if (!file.isEmpty())
                SetLogFile(file);
        });
    return view;
}

bool TConvertMiscController::SetLogFile(const QString& fileName) {
    // An empty reason means the file can be created.
    const std::string reason = CannotCreateReason(S(fileName));
    if (!reason.empty()) {
        Pack().edtLogFile->clear();
        // The box is cleared first, so a refused name is never saved; the result is whatever
        // Reject returns.
        return View()->Reject(Pack().edtLogFile, "Can not create log file \"" + fileName + "\": " +
                                                     Q(reason) + ", please select another file.");
    }
    Pack().edtLogFile->setText(fileName);
    return true;
}

void TConvertMiscController::LoadOptions() {
    TConvertMiscUIPackage& p = Pack();
    View()->DisableEvents();
    p.edtErrorsToAllow->setValue(Opts().ErrorsToAllow);
    // An empty saved name shows the default, so saving an untouched page stores the default path.
    p.edtLogFile->setText(Q(Opts().LogFile.empty() ? DefaultLogFile() : Opts().LogFile));
    View()->EnableEvents();
}

void TConvertMiscController::SaveOptions() {
    Opts().ErrorsToAllow = Pack().edtErrorsToAllow->value();
    Opts().LogFile = S(Pack().edtLogFile->text());
}

} // namespace tabulex::ui
