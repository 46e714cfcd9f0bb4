// The tree's table commands through the real main window: Create Table with every offered
// type, a primary key and a unique index; View Table Struct; Drop Table; the dialog's checks.
// The file is checked with an independent reader after each step.

#include "ui/tables/TableCommands.h"

#include "SqlTestSupport.h"
#include "UiTestSupport.h"
#include "db/mdb/MdbFile.h"
#include "db/mdb/MdbTable.h"
#include "source/TableCreator.h"
#include "ui/main/DBObjectView.h"
#include "ui/tables/CreateTableDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace tabulex::test::ui {

namespace {

//! access-check's verdict on a file (it scans every index); empty when it is not installed.
QString AccessCheck(const std::string& path) {
    // The tool is looked for relative to the fixtures folder. When the tool file is absent, or the
    // Java probe prints nothing, the check is skipped and the result counts as a pass.
    const auto tool = FixturesDir() / ".." / ".." / "tools" / "access-check" / "access-check";
    if (!std::filesystem::exists(tool) ||
        RunCommand("java -version 2>/dev/null; echo").Output.empty())
        return {};
    // Both paths are shell-quoted and stderr is merged into the output, so a failing verdict
    // carries the tool's error lines. An exit status of zero yields an empty string, which is what
    // the test's comparisons expect.
    const auto check = RunCommand(ShellQuote(tool.string()) + " " + ShellQuote(path) + " 2>&1");
    return check.Status == 0 ? QString() : QString::fromStdString(check.Output);
}

//! Answers the modal dialogs of the table commands with a test's steps.
class TDialogs {
public:
    // Runs each dialog through this hook instead of showing it modally. Every dialog's object name
    // is recorded. A create-table dialog goes to OnTable when it is set; any other dialog with an
    // lblMessage label also adds that label's text. Shown therefore lists names and message texts
    // in the order they appeared.
    TDialogs() {
        TTableCommands::SetShowModal([this](QDialog& dialog) {
            Shown << dialog.objectName();
            if (auto* table = qobject_cast<TCreateTableDlg*>(&dialog); table && OnTable)
                OnTable(*table);
            else if (auto* label = dialog.findChild<QLabel*>("lblMessage"))
                Shown << label->text();
        });
    }
    // Clearing the hook puts later code back on real modal dialogs. Copying is deleted because the
    // installed lambda captures this.
    ~TDialogs() { TTableCommands::SetShowModal({}); }
    TDialogs(const TDialogs&) = delete;
    TDialogs& operator=(const TDialogs&) = delete;

    // Replaced between commands, so one TDialogs serves both Create Table and View Table Struct.
    std::function<void(TCreateTableDlg&)> OnTable;
    QStringList Shown;
};

//! Clicks OK and waits for the table to be made (or not).
bool ClickOk(TMainForm& window, TCreateTableDlg& dialog) {
    // The spy exists before the click, so a Done emitted during the click itself is caught without
    // waiting. Otherwise it waits up to kWaitMs; false means Done never came.
    QSignalSpy done(&window.TableCommands(), &TTableCommands::Done);
    FindControl<QPushButton>(&dialog, "OKBtn")->click();
    return !done.isEmpty() || done.wait(kWaitMs);
}

} // namespace

class TableCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void ATableOfEveryTypeIsCreatedViewedAndDropped() {
        TSqlFixture main;
        TMessageRecorder recorder;
        TDialogs dialogs;
        TMainForm& window = *main.Window;
        // One column per offered type, named c0, c1, and so on. The last SetColumn argument makes
        // only c3 (i == 3) the primary key.
        const std::vector<std::string> types = TAccessTableCreator().DataTypes;
        dialogs.OnTable = [&](TCreateTableDlg& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("Create Table"));
            FindControl<QLineEdit>(&dialog, "edtTableName")->setText("AllTypes");
            for (std::size_t i = 0; i < types.size(); ++i)
                dialog.SetColumn(dialog.InsertColumn(), QString("c%1").arg(i),
                                 QString::fromStdString(types[i]), false, i == 3);
            // A unique index uxText over c0, so the file ends up with one index besides the key.
            dialog.SetIndex(dialog.InsertIndex(), "uxText", "c0", "UNIQUE");
            // On failure the recorded messages become the diagnostic text.
            QVERIFY2(ClickOk(window, dialog), qPrintable(recorder.Messages.join("; ")));
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        };
        QVERIFY(window.Action("actCreateTable")->isEnabled());
        window.Action("actCreateTable")->trigger();
        // The create dialog comes first, then the result form, whose label text the hook adds
        // after its name.
        QCOMPARE(dialogs.Shown,
                 (QStringList{"dlgCreateTable", "TSqlMessageForm", "Table created."}));
        QVERIFY(recorder.Messages.isEmpty());
        // Lets the worker finish before the tree is searched for the new table.
        window.Worker().WaitIdle();
        QVERIFY(window.ObjectView().Select("AllTypes"));
        QCOMPARE(AccessCheck(main.Path), QString());
        {
            // Reads the file directly with TMdbFile instead of the application's connection. The
            // key index is expected as pk_AllTypes, marked both primary and unique. The block
            // closes the file before the next steps.
            const auto file = TMdbFile::Open(main.Path, {});
            QStringList indexes;
            for (const auto& index : file->Table("AllTypes")->Indexes())
                indexes << QString::fromStdString(index.Name) + (index.Primary ? " primary" : "") +
                               (index.Unique ? " unique" : "");
            QCOMPARE(indexes, (QStringList{"pk_AllTypes primary unique", "uxText unique"}));
        }

        // View Table Struct shows the columns in a dialog that cannot change them.
        QVERIFY(window.Action("actViewTableStruct")->isEnabled());
        QStringList viewed;
        // In view mode the dialog must be view-only and hide Insert Column. Each grid row becomes
        // its name, plus " key" when the primary-key box is checked.
        dialogs.OnTable = [&](TCreateTableDlg& dialog) {
            QVERIFY(dialog.ViewOnly());
            QVERIFY(!FindControl<QPushButton>(&dialog, "btnInsertColumn")->isVisibleTo(&dialog));
            auto* grid = FindControl<QTableWidget>(&dialog, "grdColumns");
            for (int row = 0; row < grid->rowCount(); ++row)
                viewed << grid->item(row, TCreateTableDlg::colName)->text() +
                              (grid->item(row, TCreateTableDlg::colPrimaryKey)->checkState()
                                   ? " key"
                                   : "");
            QCOMPARE(FindControl<QTableWidget>(&dialog, "grdIndexes")->rowCount(), 2);
        };
        // Cleared so that only the view dialog is counted.
        dialogs.Shown.clear();
        window.Action("actViewTableStruct")->trigger();
        window.Worker().WaitIdle();
        QCOMPARE(dialogs.Shown, QStringList{"dlgViewTableStruct"});
        QCOMPARE(int(viewed.size()), int(types.size()));
        // Row 3 is c3, the only column made a key at creation.
        QCOMPARE(viewed.value(3), QString("c3 key"));

        // Drop Table asks first; Cancel keeps the table.
        TUiMessages::SetConfirm([&](QWidget*, const QString& text) {
            recorder.Questions << text;
            return recorder.Questions.size() > 1;
        });
        window.Action("actDropTable")->trigger();
        window.Worker().WaitIdle();
        // The table is still in the tree after the cancelled drop.
        QVERIFY(window.ObjectView().Select("AllTypes"));
        window.Action("actDropTable")->trigger();
        window.Worker().WaitIdle();
        QCOMPARE(recorder.Questions, (QStringList{"Drop table AllTypes?", "Drop table AllTypes?"}));
        QVERIFY(!window.ObjectView().Select("AllTypes"));
        // With the table gone from the tree, Drop Table is disabled.
        QVERIFY(!window.Action("actDropTable")->isEnabled());
        QCOMPARE(AccessCheck(main.Path), QString());
        // The table is gone from the connection, not just from the tree.
        QVERIFY(!main.Db.Logon().Connection().HasTableOrView("AllTypes"));
    }

    // Each column entry is "name|type|key", where key "1" marks a primary key; each index entry is
    // "name|columns". Every row expects exactly one message and no create request.
    void TheDialogRefusesWhatCannotBeCreated_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns"); // name|type|key
        QTest::addColumn<QStringList>("indexes"); // name|columns
        QTest::addColumn<QString>("message");
        // A name of only spaces gets the same message as a missing name.
        QTest::newRow("no name") << "  " << QStringList{} << QStringList{}
                                 << "Please input Table Name";
        QTest::newRow("bad name") << "a.b(c)" << QStringList{} << QStringList{}
                                  << "Table Name can not contain char \" ( ) .  \".";
        QTest::newRow("no field") << "T" << QStringList{} << QStringList{}
                                  << "No Field, Please add";
        // Row numbers in messages start at 1, so the blank second column is reported as Row: 2.
        QTest::newRow("empty field") << "T" << QStringList{"a|Memo|0", "|Memo|0"} << QStringList{}
                                     << "Please input Field Name, Row: 2";
        // 65 characters is one over the 64 allowed.
        QTest::newRow("long field") << "T" << QStringList{QString(65, 'x') + "|Memo|0"}
                                    << QStringList{} << "Field Name length can not > 64. Row: 1";
        QTest::newRow("key on OLE") << "T" << QStringList{"a|OLE Object|1"} << QStringList{}
                                    << "can not set primary key to data type OLE Object";
        // "A" clashes with "a", so the comparison ignores case. The message names the earlier row
        // and the later duplicate.
        QTest::newRow("same field")
            << "T" << QStringList{"a|Memo|0", "b|Memo|0", "A|Memo|0"} << QStringList{}
            << "Duplicate column name \"A\" at row 1 and row 3";
        QTest::newRow("index name") << "T" << QStringList{"a|Memo|0"} << QStringList{"|a"}
                                    << "Please input Index Name, Row: 1";
        QTest::newRow("index columns") << "T" << QStringList{"a|Memo|0"} << QStringList{"ix|"}
                                       << "Please input Columns, Row: 1";
        QTest::newRow("same index") << "T" << QStringList{"a|Memo|0"} << QStringList{"ix|a", "IX|a"}
                                    << "Duplicate index name \"IX\" at row 1 and row 2";
    }
    void TheDialogRefusesWhatCannotBeCreated() {
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, indexes);
        QFETCH(QString, message);
        TMessageRecorder recorder;
        TAccessTableCreator creator;
        // Built directly over a creator with no main window, so only the dialog's own checks run.
        TCreateTableDlg dialog(creator, false);
        // A refused OK must not emit CreateRequested.
        QSignalSpy requested(&dialog, &TCreateTableDlg::CreateRequested);
        FindControl<QLineEdit>(&dialog, "edtTableName")->setText(table);
        for (const QString& column : columns) {
            const QStringList parts = column.split('|');
            dialog.SetColumn(dialog.InsertColumn(), parts[0], parts[1], false, parts[2] == "1");
        }
        for (const QString& index : indexes) {
            const QStringList parts = index.split('|');
            dialog.SetIndex(dialog.InsertIndex(), parts[0], parts[1], "UNIQUE");
        }
        FindControl<QPushButton>(&dialog, "OKBtn")->click();
        QCOMPARE(recorder.Messages, QStringList{message});
        QCOMPARE(requested.count(), 0);
        // For the OLE Object case, the refused key must also be missing from TableInfo, not just
        // reported.
        if (message.startsWith("can not set primary key"))
            QCOMPARE(dialog.TableInfo().PrimaryKeys.Size(), std::size_t(0));
    }

    void ACreateThatFailsLeavesTheDialogOpen() {
        TSqlFixture main;
        TMessageRecorder recorder;
        TDialogs dialogs;
        dialogs.OnTable = [&](TCreateTableDlg& dialog) {
            FindControl<QLineEdit>(&dialog, "edtTableName")->setText("People");
            dialog.SetColumn(dialog.InsertColumn(), "x", "Integer", false, false);
            // Done still arrives, but the dialog must not be accepted, so it stays open for
            // correction.
            QVERIFY(ClickOk(*main.Window, dialog));
            QVERIFY(dialog.result() != QDialog::Accepted);
        };
        main.Window->Action("actCreateTable")->trigger();
        // mid(1) skips the dialog's own name and keeps the failure form and its text.
        QCOMPARE(dialogs.Shown.mid(1), (QStringList{"TSqlMessageForm", "Table create failed."}));
    }

    void TheFieldTypeBoxSetsEveryRowAndViewSqlShowsTheStatements() {
        TMessageRecorder recorder;
        TAccessTableCreator creator;
        TCreateTableDlg dialog(creator, false);
        // The hyphen makes the generated SQL bracket the table name. The constraint name turns it
        // into an underscore: pk_Sales_2020.
        FindControl<QLineEdit>(&dialog, "edtTableName")->setText("Sales-2020");
        dialog.SetColumn(dialog.InsertColumn(), "id", "Integer", true, true);
        dialog.SetColumn(dialog.InsertColumn(), "note", "Memo", false, false);
        auto* mode = FindControl<QComboBox>(&dialog, "cbbFieldTypeMode");
        QCOMPARE(mode->itemText(0), QString("Auto Detect"));
        mode->setCurrentText("Currency");
        // Emitted by hand because setCurrentText does not emit activated. Choosing Currency sets
        // every row's type, so note becomes Currency.
        emit mode->activated(mode->currentIndex());
        QCOMPARE(QString::fromStdString(dialog.TableInfo().ColumnTypes.Value("note")),
                 QString("Currency"));
        mode->setCurrentIndex(0);
        // Auto Detect (item 0) gives note back its own type, Memo.
        emit mode->activated(0);
        QCOMPARE(QString::fromStdString(dialog.TableInfo().ColumnTypes.Value("note")),
                 QString("Memo"));
        // Unchecking Not Null takes the key away.
        auto* grid = FindControl<QTableWidget>(&dialog, "grdColumns");
        grid->item(0, TCreateTableDlg::colNotNull)->setCheckState(Qt::Unchecked);
        QCOMPARE(grid->item(0, TCreateTableDlg::colPrimaryKey)->checkState(), Qt::Unchecked);
        // The expected SQL shows id as not null again once its key is checked back on.
        grid->item(0, TCreateTableDlg::colPrimaryKey)->setCheckState(Qt::Checked);
        dialog.ShowSql(true);
        QCOMPARE(FindControl<QPlainTextEdit>(&dialog, "synSql")->toPlainText(),
                 QString("create table [Sales-2020] (\nid Integer not null ,\nnote Memo,\n"
                         "CONSTRAINT pk_Sales_2020 PRIMARY KEY(id)\n)\n"));
        QCOMPARE(FindControl<QToolButton>(&dialog, "btnChangeView")->text(), QString("View SQL"));
        // With no current cell, Delete Column must refuse with a message rather than delete a row.
        grid->clearSelection();
        grid->setCurrentCell(-1, -1);
        FindControl<QPushButton>(&dialog, "btnDeleteColumn")->click();
        QCOMPARE(recorder.Messages, QStringList{"Please select the COLUMN you want to delete."});
    }
};

// Registers the class at static initialisation under the name the test program's argument selects.
static TRegisterSuite<TableCommandsTest> gRegister("TableCommandsTest");

} // namespace tabulex::test::ui

#include "TableCommandsTest.moc"
