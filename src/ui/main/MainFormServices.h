#pragma once

// What the main window starts but does not build itself: the conversion wizards, the logon
// dialog, and the windows of later features. Each is a function, so that the program wires
// the real windows and the tests put in recorders.

#include <QString>
#include <functional>
#include <string>

class QWidget;

namespace tabulex {
class TDBLogon;
}

namespace tabulex::ui {

struct TMainFormServices {
    //! Starts an export wizard over the logged-on database; convertType is
    //! "TableToSelectFile", "QueryToSelectFile", "TableSetToSelectFile" or
    //! "TableSetToSelectFileSet"; sourceName is the table or query chosen in the tree, or "".
    std::function<bool(QWidget* parent, const std::string& databasePath,
                       const std::string& password, const std::string& convertType,
                       const std::string& sourceName)>
        RunConvertWizard;
    //! Opens a saved session file in its wizard.
    std::function<bool(QWidget* parent, const std::string& sessionFile)> OpenSessionInWizard;
    //! Logs on through the logon dialog; true when the connection is open afterwards. Empty:
    //! the Access logon dialog, modal.
    std::function<bool(QWidget* parent, TDBLogon& logon)> Logon;
    //! Chooses an existing file for an action (caption, dialog filter); "" when cancelled.
    //! Empty: the file dialog.
    std::function<QString(QWidget* parent, const QString& caption, const QString& filter)>
        ChooseFile;
    //! Shows a modal dialog the window made (log viewer, database information, about).
    //! Empty: runs it.
    std::function<void(QWidget* dialog)> ShowModal;

    // Windows of later features; a command whose function is empty is not offered.
    std::function<void(QWidget* parent)> SqlQuery;
    std::function<void(QWidget* parent, const std::string& sqlFile)> OpenSqlFile;
    std::function<void(QWidget* parent)> CreateBatchFile;
    std::function<void(QWidget* parent)> ScheduledTasks;
    std::function<void(QWidget* parent)> CheckUpdate;
    //! The debug log "Show Log" shows. Empty: the window's own log.
    std::function<QString()> LogText;
    //! Replaces the start-task dialog (tests).
    std::function<void(QWidget* parent)> StartTask;
};

} // namespace tabulex::ui
