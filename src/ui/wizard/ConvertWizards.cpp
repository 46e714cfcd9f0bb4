/*
 * Opens a conversion wizard from the main window or from a session file. TWizardEnvironment lives
 * for one call and publishes a session factory and a source database when none suitable is
 * published, putting back what it replaced when it goes. RunConvertWizard asks for a destination
 * format when none is given, makes a new session of the given or default type and preselects a
 * source once the wizard is ready. OpenSessionInWizard reads the type from the file, connects and
 * loads the file into the wizard. Any exception is logged, shown, and turned into false.
 */
#include "ui/wizard/ConvertWizards.h"

#include "app/DumpwellSessionObjectFactory.h"
#include "db/DbConnection.h"
#include "log/Log.h"
#include "model/ConvertTypeOptions.h"
#include "platform/IniFile.h"
#include "session/ConvertSession.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "ui/session/NewSession.h"
#include "ui/wizard/ConvertWizard.h"
#include "ui/wizard/SelectConvertTypeDlg.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>
#include <stdexcept>

namespace tabulex::ui {

namespace {

//! What a wizard needs published while it is open: the session factory and the source
//! database. What the program has published already is used; what is missing is made here
//! and withdrawn again when the wizard closes.
class TWizardEnvironment {
public:
    // A logic_error from Current counts as nothing published. A published factory that is not a
    // convert session factory is also replaced by one of its own.
    TWizardEnvironment() {
        try {
            FFactory =
                dynamic_cast<TConvertSessionObjectFactory*>(&TSessionObjectFactory::Current());
        } catch (const std::logic_error&) {
        }
        if (!FFactory) {
            FOwnFactory = std::make_unique<TDumpwellSessionObjectFactory>();
            FFactory = FOwnFactory.get();
            TSessionObjectFactory::SetCurrent(FFactory);
        }
    }
    // The earlier pointers may be null, and then no source is published. Withdrawing its own
    // factory publishes none, not an earlier one.
    ~TWizardEnvironment() {
        // What was published before (the main window's database) is published again.
        if (FOwnDb) {
            TDBConvertObjectFactory::SetSource(FEarlierConvert);
            TDBObjectFactory::SetSource(FEarlierDb);
        }
        if (FOwnFactory)
            TSessionObjectFactory::SetCurrent(nullptr);
    }
    TWizardEnvironment(const TWizardEnvironment&) = delete;
    TWizardEnvironment& operator=(const TWizardEnvironment&) = delete;

    TConvertSessionObjectFactory& Factory() { return *FFactory; }

    //! Uses the published connection when it is open on databasePath, else opens one.
    void UseDatabase(const std::string& databasePath, const std::string& password) {
        // std::filesystem::equivalent matches the same file under another spelling of its path, so
        // such a connection is reused.
        if (Published(databasePath))
            return;
        // Parameters in "name=value" form; password is added only when one is given.
        std::vector<std::string> params{"database=" + databasePath};
        if (!password.empty())
            params.push_back("password=" + password);
        Open().Logon().ConnectFromCommandLine(TCommandParams(params));
    }
    //! Uses the published connection, else the source logon a session file names, as the
    //! command line does.
    void UseSessionDatabase(const std::string& sessionFile) {
        // Any connected published source is kept, whichever database the session file names.
        if (TDBObjectFactory::HasSource() &&
            TDBObjectFactory::Source().Logon().Connection().Connected())
            return;
        Open().Logon().ConnectFromSessionFile(sessionFile, "SourceDB");
    }

private:
    // The error_code overload makes a path that does not exist compare false rather than throw.
    static bool Published(const std::string& databasePath) {
        if (!TDBObjectFactory::HasSource())
            return false;
        TDbConnection& connection = TDBObjectFactory::Source().Logon().Connection();
        std::error_code error;
        return connection.Connected() &&
               std::filesystem::equivalent(connection.Database(), databasePath, error);
    }
    // Remembers what was published before replacing it, then publishes an "Access" database
    // factory and a convert factory that uses its connection.
    TDBObjectFactory& Open() {
        if (TDBObjectFactory::HasSource())
            FEarlierDb = &TDBObjectFactory::Source();
        if (TDBConvertObjectFactory::HasSource())
            FEarlierConvert = &TDBConvertObjectFactory::Source();
        FOwnDb = std::make_unique<TDBObjectFactory>("Access");
        FConvert = std::make_unique<TDBConvertObjectFactory>();
        FConvert->SetConnection(&FOwnDb->Logon().Connection());
        TDBObjectFactory::SetSource(FOwnDb.get());
        TDBConvertObjectFactory::SetSource(FConvert.get());
        return *FOwnDb;
    }

    // Not owned; it points at the published factory or at FOwnFactory.
    TConvertSessionObjectFactory* FFactory = nullptr;
    std::unique_ptr<TDumpwellSessionObjectFactory> FOwnFactory;
    std::unique_ptr<TDBObjectFactory> FOwnDb;
    // Declared after FOwnDb, so it is destroyed first while it still points at FOwnDb's
    // connection.
    std::unique_ptr<TDBConvertObjectFactory> FConvert;
    TDBObjectFactory* FEarlierDb = nullptr;
    TDBConvertObjectFactory* FEarlierConvert = nullptr;
};

//! Shows the preselected source on the first page, which reads its sample as if chosen.
void Preselect(TConvertWizard& wizard, const std::string& sourceName) {
    QWidget* page = wizard.Page("Source");
    // A table source picks the name in its combo box; a query source fills the SQL edit instead.
    if (auto* table = FindOptionalControl<QComboBox>(page, "cbbSourceTable")) {
        table->setCurrentText(Q(sourceName));
    } else if (auto* sql = FindOptionalControl<QPlainTextEdit>(page, "edtSql")) {
        // The main window names a saved query; a statement is taken as it is.
        const QString text = Q(sourceName).trimmed();
        // Example: "Orders" becomes "SELECT * FROM [Orders]" and "a]b" becomes "SELECT * FROM
        // [a]]b]", while "select ..." or "(...)" is kept as written.
        const bool statement = text.startsWith("select", Qt::CaseInsensitive) ||
                               text.startsWith("transform", Qt::CaseInsensitive) ||
                               text.startsWith("(");
        QString name = text;
        sql->setPlainText(statement ? text : "SELECT * FROM [" + name.replace("]", "]]") + "]");
        // Reads the statement's fields as the button would.
        FindControl<QPushButton>(page, "btnGetFields")->click();
    }
}

//! The convert type of a session file as the command line reads it.
std::unique_ptr<TConvertTypeOptions> SessionType(TConvertSessionObjectFactory& factory,
                                                 const std::string& sessionFile) {
    // The extension, such as ".ulq", is passed along with the file's contents.
    return factory.UnloadedType(TIniFile(sessionFile),
                                std::filesystem::path(sessionFile).extension().string());
}

void ShowError(QWidget* parent, const std::exception& e) {
    TLog::GetLogger().Error(e.what());
    TUiMessages::Show(parent, Q(e.what()));
}

} // namespace

// Cancelling the format dialog returns false before anything is published. Otherwise it gives what
// Execute gives, whether the user ran or saved.
bool RunConvertWizard(QWidget* parent, const std::string& databasePath, const std::string& password,
                      const std::string& convertType, const std::string& sourceName,
                      const std::string& format) {
    try {
        std::string chosen = format;
        if (chosen.empty()) {
            TSelectDestFileTypeDlg dialog(parent);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            chosen = dialog.Format();
        }
        // Declared before the wizard, so the wizard and its session go before the environment
        // withdraws what it published.
        TWizardEnvironment environment;
        environment.UseDatabase(databasePath, password);
        auto session = NewSessionOfType(
            environment.Factory(), convertType.empty() ? "TableToSelectFile" : convertType, chosen);
        auto wizard = TConvertWizard::New(std::move(session), parent);
        if (!sourceName.empty())
            wizard->WhenReady([&wizard = *wizard, sourceName] { Preselect(wizard, sourceName); });
        return wizard->Execute();
    } catch (const std::exception& e) {
        ShowError(parent, e);
        return false;
    }
}

bool OpenSessionInWizard(QWidget* parent, const std::string& sessionFile) {
    try {
        TWizardEnvironment environment;
        // The type is read from the file before any connection is opened.
        auto type = SessionType(environment.Factory(), sessionFile);
        environment.UseSessionDatabase(sessionFile);
        auto wizard =
            TConvertWizard::New(environment.Factory().NewSession(std::move(type)), parent);
        wizard->LoadSessionFile(sessionFile);
        wizard->Dialog().exec();
        // Gives true whatever the user did in the dialog.
        return true;
    } catch (const std::exception& e) {
        ShowError(parent, e);
        return false;
    }
}

} // namespace tabulex::ui
