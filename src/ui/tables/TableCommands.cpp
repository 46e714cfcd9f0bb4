/*
 * Runs the drop, view-structure and create commands for the table selected in TDBObjectView.
 * Database work goes to TDbWorker through Post or PostFor, and a callback tied to this object or
 * to the dialog then shows messages, reloads the view and emits Done. Each dialog goes through
 * Show, which calls the hook set by SetShowModal when there is one and exec otherwise.
 */
#include "ui/tables/TableCommands.h"

#include "db/DbConnection.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/SqlExecutor.h"
#include "source/TableCreator.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/main/DBObjectView.h"
#include "ui/run/DbWorker.h"
#include "ui/tables/CreateTableDlg.h"
#include "ui_TSqlMessageForm.h"

#include <QDialog>
#include <QPushButton>
#include <memory>

namespace tabulex::ui {

namespace {

// A function-local static holds the hook for every instance, and it stays empty until SetShowModal
// is called.
TTableCommands::TShowModal& ShowModalHook() {
    static TTableCommands::TShowModal show;
    return show;
}

//! What creating a table did: whether it is there now, and the first failure.
struct TCreated {
    bool Created = false;
    std::string Error;
};

} // namespace

// The caller owns the returned dialog. The local ui struct can go out of scope, because the
// widgets it set up are children of form.
QDialog* NewSqlMessageForm(QWidget* parent, bool created, const QString& statements) {
    auto* form = new QDialog(parent);
    Ui::TSqlMessageForm ui;
    ui.setupUi(form);
    ui.lblMessage->setText(created ? "Table created." : "Table create failed.");
    ui.memSql->setPlainText(statements);
    QObject::connect(ui.btnsClose, &QDialogButtonBox::rejected, form, &QDialog::reject);
    return form;
}

TTableCommands::TTableCommands(QWidget& window, TDBObjectView& view, TDbWorker& worker)
    : QObject(&window), FWindow(window), FView(view), FWorker(worker) {}

TTableCommands::~TTableCommands() = default;

void TTableCommands::SetShowModal(TShowModal show) {
    ShowModalHook() = std::move(show);
}

void TTableCommands::Show(QDialog& dialog) {
    if (ShowModalHook())
        ShowModalHook()(dialog);
    else
        dialog.exec();
}

void TTableCommands::DropTable(TDBObjectFactory& database) {
    const QString table = FView.SelectedTable();
    if (table.isEmpty()) {
        TUiMessages::Show(&FWindow, "Please select a table.");
        return;
    }
    // Declining the confirmation ends the command before any work is posted.
    if (!TUiMessages::Confirm(&FWindow, "Drop table " + table + "?"))
        return;
    const std::string statement =
        database.Dictionary().DropTableStatement(S(FView.CurrentSchema()), S(table));
    // The job captures plain pointers and the statement by value, so the database must outlive the
    // job.
    TSqlExecutor* executor = &database.SqlExecutor();
    FWorker.Post([executor, statement] { executor->Execute(statement); }, this,
                 [this](const std::string& error) {
                     // Reload and Done also run on failure; Done(false) then follows the error
                     // message.
                     if (!error.empty())
                         TUiMessages::Show(&FWindow, Q(error));
                     FView.Reload();
                     emit Done(error.empty());
                 });
}

void TTableCommands::ViewTableStruct(TDBObjectFactory& database) {
    const QString table = FView.SelectedTable();
    if (table.isEmpty()) {
        TUiMessages::Show(&FWindow, "Please select a table.");
        return;
    }
    TDBDictionary* dictionary = &database.Dictionary();
    const std::string type = database.DBType();
    PostFor(
        FWorker, this,
        [dictionary, schema = S(FView.CurrentSchema()), name = S(table)] {
            // The shared_ptr owns the pointer that GetTableInfo returns.
            return std::shared_ptr<TTableInfo>(dictionary->GetTableInfo(schema, name));
        },
        [this, type](const std::shared_ptr<TTableInfo>& info, const std::string& error) {
            // A failure or a null result shows the error text and opens no dialog.
            if (!error.empty() || !info) {
                TUiMessages::Show(&FWindow, Q(error));
                return;
            }
            std::unique_ptr<TTableCreator> creator = NewTableCreator(type);
            // The creator and the dialog live only inside this callback, which relies on Show
            // returning after the dialog closes.
            TCreateTableDlg dialog(*creator, true, &FWindow);
            dialog.setObjectName("dlgViewTableStruct");
            dialog.Fill(*info);
            Show(dialog);
        });
}

void TTableCommands::CreateTable(TDBObjectFactory& database) {
    std::unique_ptr<TTableCreator> creator = NewTableCreator(database.DBType());
    TCreateTableDlg dialog(*creator, false, &FWindow);
    dialog.setObjectName("dlgCreateTable");
    // The empty schema list keeps the schema box hidden, while the view's current schema is still
    // passed on.
    dialog.SetSchemas({}, S(FView.CurrentSchema()));
    connect(&dialog, &TCreateTableDlg::CreateRequested, this,
            [this, &database, &dialog, &creator](const TTableInfo& info) {
                Create(database, dialog, *creator, info);
            });
    Show(dialog);
    // The view reloads after the dialog closes, whether or not a table was created.
    FView.Reload();
}

void TTableCommands::Create(TDBObjectFactory& database, TCreateTableDlg& dialog,
                            TTableCreator& creator, const TTableInfo& info) {
    // The dialog's creator only builds the SQL text for the message. The worker job gets its own
    // creator, run.
    creator.Build(info);
    const QString statements = Q(creator.SqlText());
    // The dialog stays disabled until the result callback, so OK cannot start a second run
    // meanwhile.
    dialog.setEnabled(false);
    TDbConnection* connection = &database.Logon().Connection();
    TSqlExecutor* executor = &database.SqlExecutor();
    std::shared_ptr<TTableCreator> run(NewTableCreator(database.DBType()));
    PostFor(
        FWorker, &dialog,
        [connection, executor, run, info] {
            TCreated result;
            // Checking before the run means a table that already existed gives Created false even
            // when Create throws nothing.
            const bool existed = connection->HasTableOrView(info.TableName);
            try {
                run->Create(info, *executor);
            } catch (const std::exception& error) {
                result.Error = error.what();
            }
            // An index that failed leaves the table made; a table that existed was not.
            result.Created = !existed && connection->HasTableOrView(info.TableName);
            return result;
        },
        [this, &dialog, statements](const TCreated& result, const std::string& error) {
            dialog.setEnabled(true);
            QString text = statements;
            // An error reported by the worker takes precedence over the exception caught inside
            // the job.
            const std::string failure = error.empty() ? result.Error : error;
            if (!failure.empty())
                text += "\n" + Q(failure);
            // The unique_ptr deletes the message form after Show returns.
            std::unique_ptr<QDialog> message(NewSqlMessageForm(&dialog, result.Created, text));
            message->setObjectName("TSqlMessageForm");
            Show(*message);
            // Only a created table closes the Create Table dialog; on failure it stays open so the
            // user can edit it.
            if (result.Created)
                dialog.accept();
            emit Done(result.Created);
        });
}

} // namespace tabulex::ui
