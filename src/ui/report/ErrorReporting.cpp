/*
 * Collects what an error report needs and shows the report dialog. TErrorReporting feeds an
 * in-memory debug log from the logger and keeps an exception record file; gReporting points at the
 * live instance, so it must be built before any dialog wants the log. The dialog shows the log and
 * builds report fields with current passwords redacted, adds the screenshot and log as the user
 * ticks them, then sends through gSend or PostErrorReport. TTabulexApplication::notify turns an
 * exception escaping an event handler into this dialog.
 */
#include "ui/report/ErrorReporting.h"

#include "log/ExceptionStat.h"
#include "log/Log.h"
#include "log/LogFiles.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui_TExceptionReportDlg.h"
#include "update/UpdateNotice.h"

#include <QDesktopServices>
#include <QEvent>
#include <QPixmap>
#include <QUrl>
#include <fstream>
#include <sys/utsname.h>

namespace tabulex::ui {

namespace {

constexpr int kDebugTraceChars = 524288;
// Set by the newest TErrorReporting and cleared only by that same instance's destructor.
TErrorReporting* gReporting = nullptr;
TExceptionReportDlg::TSend gSend;
TExceptionReportDlg::TRun gRun;

//! The passwords the program holds now; none of them may leave in a report.
std::vector<std::string> Secrets() {
    if (!TDBObjectFactory::HasSource())
        return {};
    const TAccessDBLogonOption& logon = TDBObjectFactory::Source().Logon().Option();
    // Both the database password and the SSH password are hidden from the log and the fields.
    return {logon.Password, logon.SSH.SSHPassword};
}

std::string OsVersion() {
    // Zero-filled, so a failed uname gives empty parts rather than unset bytes.
    utsname name{};
    ::uname(&name);
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::string SystemInfo() {
    // An unset LANG is reported as "C".
    const char* language = std::getenv("LANG");
    return OsVersion() + "\r\nSystem Language: " + (language ? language : "C") +
           "\r\nQt: " + qVersion();
}

//! The active window as a JPEG in the program's data folder; "" without one.
QString SaveScreenshot() {
    QWidget* window = QApplication::activeWindow();
    if (!window)
        return {};
    try {
        const QString file = Q(ProgramDataFolder("Tabulex") + "screenshot.jpg");
        // Quality 70; a failed save gives an empty name, which hides the screenshot in the dialog.
        return window->grab().save(file, "JPG", 70) ? file : QString();
    } catch (const std::exception& e) {
        TLog::GetLogger().Warn(std::string("No screenshot: ") + e.what());
        return {};
    }
}

} // namespace

TErrorReporting::TErrorReporting()
    : FDebug(std::make_unique<TMemoryLogAppender>(kDebugTraceChars)),
      FErrors(std::make_unique<TExceptionStat>(ExceptionLogPath("Tabulex"))) {
    // The appender is added before anything else, so log lines written from here on reach the
    // report.
    TLog::GetLogger().AddAppender(FDebug.get());
    gReporting = this;
    // "Open Exception File" finds the file from the first start on, empty until an error.
    std::ofstream(ExceptionLogPath("Tabulex"), std::ios::app);
}

TErrorReporting::~TErrorReporting() {
    // Removed here, in the body, before the FDebug member is destroyed, so the logger never holds
    // a destroyed appender.
    TLog::GetLogger().RemoveAppender(FDebug.get());
    if (gReporting == this)
        gReporting = nullptr;
}

TErrorReporting* TErrorReporting::Current() {
    return gReporting;
}

std::string TErrorReporting::DebugLogText() const {
    return FDebug->Text();
}

void TErrorReporting::ClearDebugLog() {
    FDebug->ClearLines();
}

TExceptionReportDlg::TExceptionReportDlg(QWidget* parent, const QString& message,
                                         const QString& screenshot)
    : QDialog(parent), FUi(std::make_unique<Ui::TExceptionReportDlg>()), FScreenshot(screenshot) {
    FUi->setupUi(this);
    // Read once, so the shown log and the report fields hide the same passwords.
    const std::vector<std::string> secrets = Secrets();
    if (TErrorReporting* reporting = TErrorReporting::Current())
        FUi->memLog->setPlainText(Q(RedactReportText(reporting->DebugLogText(), secrets)));
    const QString shortText = Q(ShortErrorText(S(message)));
    FUi->lblMessage->setText(shortText);
    FUi->lblMessage->setToolTip(shortText);
    // The advice line sends the report too; Linux has no Access engine to advise about.
    const QString notify = FUi->lblNotify->text();
    FUi->lblNotify->setToolTip(notify);
    // The text is escaped so that HTML-like characters in it cannot alter the link.
    FUi->lblNotify->setText("<a href=\"send\">" + notify.toHtmlEscaped() + "</a>");
    connect(FUi->lblNotify, &QLabel::linkActivated, this, &TExceptionReportDlg::Send);
    FUi->chkScreenshot->setChecked(!screenshot.isEmpty());
    FUi->imgScreenshot->setVisible(!screenshot.isEmpty());
    if (!screenshot.isEmpty())
        FUi->imgScreenshot->setPixmap(
            QPixmap(screenshot).scaled(480, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Lets a click on the thumbnail open the full screenshot; see eventFilter.
    FUi->imgScreenshot->installEventFilter(this);
    connect(FUi->chkScreenshot, &QCheckBox::toggled, FUi->imgScreenshot, &QWidget::setVisible);
    connect(FUi->chkLog, &QCheckBox::toggled, FUi->memLog, &QWidget::setVisible);
    connect(FUi->OKBtn, &QPushButton::clicked, this, &TExceptionReportDlg::Send);
    connect(FUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The fixed fields are built now; the screenshot and log are added in Fields at send time, so
    // edits made to the log box are what gets sent.
    FFields = ErrorReportFields(S(message), OsVersion(), ProgramVersionText() + " (x86_64)",
                                SystemInfo(), secrets);
}

TExceptionReportDlg::~TExceptionReportDlg() = default;

bool TExceptionReportDlg::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FUi->imgScreenshot && event->type() == QEvent::MouseButtonRelease &&
        !FScreenshot.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(FScreenshot));
    return QDialog::eventFilter(watched, event);
}

TReportFields TExceptionReportDlg::Fields() const {
    TReportFields fields = FFields;
    // An unticked box sends an empty value for that field.
    fields.Set("screenshot", FUi->chkScreenshot->isChecked() ? S(FScreenshot) : "");
    fields.Set("log", FUi->chkLog->isChecked() ? S(FUi->memLog->toPlainText()) : "");
    return fields;
}

void TExceptionReportDlg::Send() {
    const TReportFields fields = Fields();
    // The debug log is cleared only when it was sent, so the next report does not repeat those
    // lines.
    if (FUi->chkLog->isChecked())
        if (TErrorReporting* reporting = TErrorReporting::Current())
            reporting->ClearDebugLog();
    // The dialog closes before the send starts.
    accept();
    if (gSend)
        gSend(fields);
    else
        PostErrorReport(fields);
}

void TExceptionReportDlg::SetSend(TSend send) {
    gSend = std::move(send);
}

void TExceptionReportDlg::SetRun(TRun run) {
    gRun = std::move(run);
}

int TExceptionReportDlg::Run() {
    // A set run hook replaces exec, so the dialog opens without its modal loop.
    return gRun ? gRun(*this) : exec();
}

void ShowErrorReport(const QString& message) {
    // The screenshot is taken before the dialog exists, so the dialog is not in the picture.
    const QString screenshot = SaveScreenshot();
    TExceptionReportDlg dialog(QApplication::activeWindow(), message, screenshot);
    dialog.Run();
}

// Shows nothing unless the exception record has entries; it is then cleared, so the same errors
// are not reported twice.
void ShowErrorsIfAny(const QString& message) {
    TErrorReporting* reporting = TErrorReporting::Current();
    if (!reporting || !reporting->Errors().HasEntries())
        return;
    ShowErrorReport(message);
    reporting->Errors().Clear();
}

bool TTabulexApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        try {
            // Logging has its own try, so a second failure cannot stop the report from appearing.
            TLog::GetLogger().Error(e.what());
        } catch (const std::exception&) {
            // The exception log could not be written; the report still shows the error.
        }
        ShowErrorReport(QString::fromStdString(e.what()));
        // Clears the recorded errors, so a later ShowErrorsIfAny does not report this one again.
        if (TErrorReporting* reporting = TErrorReporting::Current())
            reporting->Errors().Clear();
        // False tells Qt the event was not handled.
        return false;
    }
}

} // namespace tabulex::ui
