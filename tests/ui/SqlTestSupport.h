#pragma once

// The main window logged on to a database of the test's own, for the SQL window and the
// table commands.

#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "support/TestSupport.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/main/MainForm.h"
#include "ui/run/DbWorker.h"
#include "ui/sql/SqlForm.h"
#include "ui/viewer/TableDataModel.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace tabulex::test::ui {

using namespace tabulex::ui;

constexpr int kWaitMs = 60'000;

//! A new database of the test's own: People with four rows of several types, and Numbers of
//! count rows for long and large results.
inline void MakePeople(const std::string& path, int numbers) {
    TAccessCreator::Create(path, "", "");
    TDbConnection connection;
    connection.SetDatabase(path);
    connection.Open();
    std::vector<std::string> statements{
        "CREATE TABLE People (id INTEGER, name TEXT(50), notes MEMO, pic LONGBINARY)",
        "INSERT INTO People VALUES (1, 'a', 'first note', 0x0AFF10)",
        "INSERT INTO People VALUES (2, 'b', NULL, NULL)",
        "INSERT INTO People VALUES (3, 'c d', 'x', NULL)",
        "INSERT INTO People VALUES (4, 'e', NULL, 0x00)",
        "CREATE TABLE Numbers (n INTEGER)"};
    for (int i = 0; i < numbers; ++i)
        statements.push_back("INSERT INTO Numbers VALUES (" + std::to_string(i) + ")");
    connection.ApplyChanges(statements);
}

//! The main window logged on to a database of the test's own.
class TSqlFixture {
public:
    explicit TSqlFixture(int numbers = 10) : Db("Access") {
        Path = (Dir / "sql.mdb").string();
        MakePeople(Path, numbers);
        TDBObjectFactory::SetSource(&Db);
        TMainFormServices services;
        services.Logon = [this](QWidget*, TDBLogon& logon) {
            logon.Connection().SetDatabase(Path);
            logon.Connection().Open();
            return true;
        };
        Window = std::make_unique<TMainForm>(Db, std::move(services));
        Window->Logon();
        Window->Worker().WaitIdle();
    }
    ~TSqlFixture() {
        Window.reset();
        Db.Logon().Connection().Close();
        TDBObjectFactory::SetSource(nullptr);
    }

    //! A new SQL window through "Sql Query".
    TSqlForm* NewWindow() {
        Window->Action("actQuery")->trigger();
        auto* tabs = FindControl<QTabWidget>(Window.get(), "pgcChild");
        return qobject_cast<TSqlForm*>(tabs->currentWidget());
    }
    //! Types the text and runs it (Run, which F5 and F8 also start); false when the run did
    //! not end.
    static bool Run(TSqlForm& form, const QString& text) {
        auto* editor = FindControl<QPlainTextEdit>(&form, "edtSql");
        editor->setPlainText(text);
        QSignalSpy finished(&form, &TSqlForm::RunFinished);
        auto* run = FindControl<QAction>(&form, "actRunSql");
        if (!run->shortcuts().contains(QKeySequence(Qt::Key_F5)) ||
            !run->shortcuts().contains(QKeySequence(Qt::Key_F8)))
            return false;
        run->trigger();
        return !finished.isEmpty() || finished.wait(kWaitMs);
    }
    //! The values of a result column, as the grid shows them.
    static QStringList Column(TSqlForm& form, int column) {
        QStringList values;
        TTableDataModel& model = form.Model();
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.index(row, column).data().toString();
        return values;
    }
    std::int64_t Count(const std::string& sql) {
        // The connection serves one thread at a time: the worker may still be listing the
        // tree after a change.
        Window->Worker().WaitIdle();
        TDbQuery query(Db.Logon().Connection());
        query.SetSql(sql);
        query.Open();
        return query.AsInt64(0);
    }

    TTempDir Dir;
    std::string Path;
    TDBObjectFactory Db;
    std::unique_ptr<TMainForm> Window;
};

} // namespace tabulex::test::ui
