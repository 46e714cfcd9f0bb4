#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

class QToolButton;

namespace Ui {
class TStartTaskDlg;
}

namespace tabulex::ui {

struct TSessionKind;

//! "Start a task": the four export wizards, the four kinds of saved session (each with a
//! drop-down of its recent files) and "Do not show on start". Each choice closes it.
class TStartTaskDlg : public QDialog {
    Q_OBJECT
public:
    //! Runs the main window's export command of a convert type.
    std::function<void(const std::string& convertType)> NewExport;
    //! Runs the main window's session command of a kind (choose a file, then open it).
    std::function<void(const TSessionKind& kind)> OpenSession;
    //! Opens a recent session file straight away.
    std::function<void(const std::string& file)> OpenSessionFile;

    explicit TStartTaskDlg(QWidget* parent = nullptr);
    ~TStartTaskDlg() override;

    //! Whether the dialog shows after logon: "NotShowLaunch" is not true.
    static bool ShowOnStart();
    //! The drop-down of a session kind's arrow button.
    QMenu* RecentMenu(const TSessionKind& kind) const;

private:
    void BindExport(QToolButton* button, const char* convertType);
    void BindSession(QToolButton* label, QToolButton* arrow, const TSessionKind& kind);

    std::unique_ptr<Ui::TStartTaskDlg> FUi;
};

} // namespace tabulex::ui
