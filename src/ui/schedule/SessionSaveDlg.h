#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

namespace Ui {
class TSessionSaveDlg;
}

namespace tabulex {
class TConvertSession;
}

namespace tabulex::ui {

//! "Save Session": the session file's name, checked and completed, and whether a batch file
//! is to be made for it.
class TSessionSaveDlg : public QDialog {
    Q_OBJECT
public:
    //! filter is the kind's "Caption(*.uld)|*.uld"; defaultExt its extension without a dot.
    TSessionSaveDlg(QWidget* parent, const std::string& description, const std::string& fileName,
                    const std::string& filter, const std::string& defaultExt);
    ~TSessionSaveDlg() override;

    //! The full name the check made of the box.
    std::string FileName() const;
    //! "Save && Make Batch File" was chosen.
    bool BatchRequested() const { return FBatch; }
    //! Completes the name (a bare name goes to the documents folder's Tabulex folder with
    //! its blanks as "_"; a missing extension is added) and makes sure the file can be
    //! written; shows the message and focuses the box when not.
    bool CheckName();

    //! Runs the dialog modally; tests replace the run to answer it without a modal loop.
    using TRun = std::function<int(TSessionSaveDlg& dialog)>;
    int Run();
    static void SetRun(TRun run);

private:
    void Finish(bool batch);

    std::unique_ptr<Ui::TSessionSaveDlg> FUi;
    std::string FDefaultExt;
    bool FBatch = false;
};

//! Asks for the session's file with the dialog, saves the session there and, when asked,
//! makes its batch file. True when the session file exists afterwards.
bool SaveSessionWithDialog(QWidget* parent, TConvertSession& session);

} // namespace tabulex::ui
