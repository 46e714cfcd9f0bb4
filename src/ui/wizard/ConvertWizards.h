#pragma once

// The main window's way into the conversion wizards.

#include <QWidget>
#include <string>

namespace tabulex::ui {

//! Runs a new conversion wizard over the Access database at databasePath (opened with
//! password unless the published source connection is open on it already). convertType is a
//! session type ("TableToSelectFile", "QueryToSelectFile", "TableSetToSelectFile",
//! "TableSetToSelectFileSet"; empty gives "TableToSelectFile"); format is the target format
//! ("Csv", "Excel"...), or empty to ask with the Select Convert Type dialog; sourceName
//! preselects a table (one-table wizard), a table of the set (set wizards: only it is
//! checked) or the query text. Gives false when the user cancelled before running or saving;
//! errors are shown in a message box.
bool RunConvertWizard(QWidget* parent, const std::string& databasePath, const std::string& password,
                      const std::string& convertType, const std::string& sourceName,
                      const std::string& format = {});

//! Opens a saved session file (.uld, .ulq, .uls, .ula) in its wizard, on its summary page,
//! with every value shown. The database is the published source connection, or the one the
//! session file's logon section names.
bool OpenSessionInWizard(QWidget* parent, const std::string& sessionFile);

} // namespace tabulex::ui
