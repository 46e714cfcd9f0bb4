#pragma once

#include "log/ErrorReport.h"

#include <QApplication>
#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TExceptionReportDlg;
}

namespace tabulex {
class TExceptionStat;
class TMemoryLogAppender;
} // namespace tabulex

namespace tabulex::ui {

//! The window program's diagnostics while it runs: the debug trace (all levels, the last
//! 524,288 characters), the error trace and the exception log file.
class TErrorReporting {
public:
    TErrorReporting();
    ~TErrorReporting();
    TErrorReporting(const TErrorReporting&) = delete;
    TErrorReporting& operator=(const TErrorReporting&) = delete;

    //! The one that lives now, or null.
    static TErrorReporting* Current();
    std::string DebugLogText() const;
    void ClearDebugLog();
    TExceptionStat& Errors() { return *FErrors; }

private:
    std::unique_ptr<TMemoryLogAppender> FDebug;
    std::unique_ptr<TExceptionStat> FErrors;
};

//! "Error Message": the short error, the screenshot and the log, sent only on "Send Report".
class TExceptionReportDlg : public QDialog {
    Q_OBJECT
public:
    //! screenshot: the saved picture's path, "" when there is none.
    TExceptionReportDlg(QWidget* parent, const QString& message, const QString& screenshot);
    ~TExceptionReportDlg() override;

    //! The fields as a send would post them now (screenshot and log by their boxes). Never
    //! a password or a row's values.
    TReportFields Fields() const;
    //! Sends the report; tests replace the send to see it.
    using TSend = std::function<void(const TReportFields& fields)>;
    static void SetSend(TSend send);
    //! Runs the dialog; tests replace the run to answer it without a modal loop.
    using TRun = std::function<int(TExceptionReportDlg& dialog)>;
    static void SetRun(TRun run);
    int Run();

protected:
    //! A click on the picture opens the screenshot file.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Send();

    std::unique_ptr<Ui::TExceptionReportDlg> FUi;
    TReportFields FFields;
    QString FScreenshot;
};

//! Posts the fields as a multipart form to the report address (setting "Address" under the
//! program's "Report" key; https only) and shows the answer; never blocks the window.
void PostErrorReport(const TReportFields& fields);

//! Shows the report for an error: a screenshot of the active window, the debug log.
void ShowErrorReport(const QString& message);
//! Shows the report when the error trace holds entries, then clears the trace.
void ShowErrorsIfAny(const QString& message);

//! The application of the window program: an error that escapes an event handler is logged
//! and shown in the report instead of ending the program.
class TTabulexApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace tabulex::ui
