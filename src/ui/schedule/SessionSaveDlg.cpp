/*
 * Asks for a session file name, completes and checks it, and records whether a batch file was also
 * requested. The Save and Batch buttons both go through Finish, which accepts only after CheckName
 * passes. Because CheckName writes the completed name back into the box, FileName returns that
 * full name after acceptance. SaveSessionWithDialog runs the dialog (or the replacement set by
 * SetRun), saves the session under that name, and only then makes the batch file.
 */
#include "ui/schedule/SessionSaveDlg.h"

#include "log/LogFiles.h"
#include "platform/Folders.h"
#include "session/ConvertSession.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/PageHooks.h"
#include "ui/schedule/BatchFileCreateDlg.h"
#include "ui_TSessionSaveDlg.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace tabulex::ui {

namespace {
// A process-wide replacement for the modal run, shared by every instance. It is empty by default,
// so Run falls back to exec().
TSessionSaveDlg::TRun gRun;
}

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent, const std::string& description,
                                 const std::string& fileName, const std::string& filter,
                                 const std::string& defaultExt)
    : QDialog(parent), FUi(std::make_unique<Ui::TSessionSaveDlg>()), FDefaultExt(defaultExt) {
    FUi->setupUi(this);
    // Line breaks become two blanks so the label stays on one line. "\r\n" is replaced first, so
    // the '\n' pass does not leave a stray '\r': "a\r\nb" gives "a  b".
    FUi->lblSessionDesc->setText("Save Session (" +
                                 Q(description).replace("\r\n", "  ").replace('\n', "  ") + ")");
    FUi->edtSessionFile->setText(Q(fileName));
    // filter is captured by value because the lambda outlives the constructor's arguments.
    connect(FUi->btnSessionFile, &QToolButton::clicked, this, [this, filter] {
        const QString file =
            TPageHooks::ChooseFile(this, "Save Session", DialogFilter(filter), true);
        if (!file.isEmpty())
            FUi->edtSessionFile->setText(file);
    });
    connect(FUi->btnSave, &QPushButton::clicked, this, [this] { Finish(false); });
    connect(FUi->btnBatch, &QPushButton::clicked, this, [this] { Finish(true); });
    connect(FUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TSessionSaveDlg::~TSessionSaveDlg() = default;

std::string TSessionSaveDlg::FileName() const {
    return S(FUi->edtSessionFile->text());
}

void TSessionSaveDlg::Finish(bool batch) {
    if (!CheckName())
        return;
    // FBatch is set only after the name has passed its check.
    FBatch = batch;
    accept();
}

bool TSessionSaveDlg::CheckName() {
    auto refuse = [this](const std::string& message) {
        TUiMessages::Show(this, Q(message));
        FUi->edtSessionFile->setFocus();
        return false;
    };
    std::string name = S(FUi->edtSessionFile->text().trimmed());
    if (name.empty())
        return refuse("Please choose/enter Sessoin file.");
    fs::path file = name;
    try {
        // Only a bare name is moved to Documents/Tabulex and has its blanks replaced: "my data"
        // becomes <Documents>/Tabulex/my_data. A name that includes a folder keeps its blanks.
        // Exceptions from the folder lookup or creation are shown as the refusal message.
        if (!file.has_parent_path()) {
            std::replace(name.begin(), name.end(), ' ', '_');
            const fs::path folder = DocumentsFolder() / "Tabulex";
            EnsureFolder(folder);
            file = folder / name;
        }
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    // The default extension is added only when the name has none. With defaultExt "uld", "report"
    // becomes "report.uld", while "report.txt" is kept.
    if (!file.has_extension())
        file += "." + FDefaultExt;
    // The completed name is written back so that FileName() returns it.
    FUi->edtSessionFile->setText(Q(file.string()));
    // An existing file passes without a write test. Only a new file is probed by TestWrite, whose
    // empty reason means success.
    if (fs::exists(file))
        return true;
    const std::string reason = TestWrite(file);
    if (reason.empty())
        return true;
    return refuse("Can not create Session file \"" + file.string() + "\": " + reason +
                  ", please select another file.");
}

int TSessionSaveDlg::Run() {
    // A replacement run returns a dialog result in place of the modal loop.
    return gRun ? gRun(*this) : exec();
}

void TSessionSaveDlg::SetRun(TRun run) {
    gRun = std::move(run);
}

bool SaveSessionWithDialog(QWidget* parent, TConvertSession& session) {
    // A session with no file name yet is described by Describe() instead.
    const std::string description =
        session.FileName.empty() ? session.Describe() : session.FileName;
    TSessionSaveDlg dialog(parent, description, session.FileName, session.Filter,
                           session.DefaultExt);
    if (dialog.Run() != QDialog::Accepted)
        return false;
    const std::string file = dialog.FileName();
    try {
        // A save error is shown and reported as false, so no batch file is made.
        session.SaveToFile(file);
    } catch (const std::exception& e) {
        TUiMessages::Show(parent, Q(e.what()));
        return false;
    }
    // The file's existence is checked after saving, and the batch file is made only when the file
    // is there.
    if (!fs::exists(file))
        return false;
    if (dialog.BatchRequested())
        MakeBatchFile(parent, file);
    return true;
}

} // namespace tabulex::ui
