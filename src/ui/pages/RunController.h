#pragma once

#include "platform/ClassName.h"
#include "ui/framework/DataConvertController.h"
#include "ui/pages/PageView.h"
#include "ui/pages/SetControllers.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {
class TConvertSession;
}

namespace tabulex::ui {

class TSessionRunner;
struct TRunProgress;

//! The run page (TOutputDlg; TOutputAllDlg adds the batch controls for sets).
class TOutputUIPackage : public TNamed<TOutputUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QLabel* lblNotify = nullptr;
    QProgressBar* pbConvert = nullptr;
    QLabel* lblPercent = nullptr;
    QLabel* lblMessage = nullptr;
    QPlainTextEdit* memOutput = nullptr;
    QProgressBar* pbBatch = nullptr;
    QLabel* lblBatchPercent = nullptr;
    QLabel* lblBatchMessage = nullptr;
    QLabel* lblBatchNotify = nullptr;
    QPushButton* btnStop = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnSaveSession = nullptr;
    QPushButton* btnView = nullptr;
};

//! Runs the session on the database worker and shows its progress and output on the page.
class TConvertSessionExecuteController : public TDataConvertController, public TUsesDbWorker {
public:
    TConvertSessionExecuteController();
    ~TConvertSessionExecuteController() override;
    std::string_view ClassName() const override { return "TConvertSessionExecuteController"; }
    void InitUI() override;
    //! The session the page runs; borrowed.
    void SetSession(TConvertSession* session) { FSession = session; }

    //! Opens the connection on the worker if needed, then starts the run; OnRunState tells
    //! when it runs and when it ended (or could not start).
    void Execute();
    //! Asks the run to stop before its next record.
    void Stop();
    bool Running() const;
    TSessionRunner& Runner() { return *FRunner; }
    //! The file written last: the file of a one-file session, the last item's of a set.
    std::string LastWrittenFile() const;
    //! How each item of the last run ended, in run order.
    const std::vector<TItemRunResult>& Results() const { return FResults; }

    //! The run started (true) or ended (false).
    std::function<void(bool running)> OnRunState;

private:
    TOutputUIPackage& Package() const;
    void Start();
    void ShowProgress(const TRunProgress& progress);
    void ShowItem(int index, int count, const QString& item, const QString& grade);
    void Finished(bool ok, bool stopped);

    TConvertSession* FSession = nullptr;
    std::unique_ptr<TSessionRunner> FRunner;
    std::vector<TItemRunResult> FResults;
    //! The connection is checked before the run starts.
    bool FStarting = false;
    bool FStopBeforeStart = false;
    long long FItemRows = 0;
};

} // namespace tabulex::ui
