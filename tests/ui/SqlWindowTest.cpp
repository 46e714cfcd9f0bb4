// The SQL window through the real main window: queries into the grid, prompted parameter
// values, DEFINE scripts, scripts of many INSERTs with their running count, errors as red
// lines, Copy in every selection mode, Stop, and a million-row result.

#include "SqlTestSupport.h"
#include "UiTestSupport.h"
#include "db/AccessCreator.h"
#include "db/DbConnection.h"
#include "db/DbQuery.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "support/TestSupport.h"
#include "ui/framework/Controls.h"
#include "ui/main/DBObjectView.h"
#include "ui/main/MainForm.h"
#include "ui/main/MdiPager.h"
#include "ui/run/DbWorker.h"
#include "ui/sql/GridEdits.h"
#include "ui/sql/PanDBGrid.h"
#include "ui/sql/SqlForm.h"
#include "ui/sql/SqlMruList.h"
#include "ui/viewer/TableDataModel.h"
#include "ui/viewer/TextViewers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace tabulex::test::ui {

using namespace tabulex::ui;

// Three statements separated by ";\n"; the primary key on id is what lets a result from Items be
// edited, unlike People, which has none.
constexpr const char* kItemsScript =
    "CREATE TABLE Items (id INTEGER, name TEXT(50), price DOUBLE, CONSTRAINT pk PRIMARY KEY "
    "(id));\nINSERT INTO Items VALUES (1, 'pen', 1.5);\nINSERT INTO Items VALUES (2, 'ink', 2)";

class SqlWindowTest : public QObject {
    Q_OBJECT
private slots:
    void ASelectShowsItsRowsCountAndSeconds() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(form);
        auto* tabs = FindControl<QTabWidget>(main.Window.get(), "pgcChild");
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QString(" Query"));
        QVERIFY(TSqlFixture::Run(*form, "select id, name from People order by id"));
        QVERIFY(form->ShowsGrid());
        QCOMPARE(TSqlFixture::Column(*form, 1), (QStringList{"a", "b", "c d", "e"}));
        // The status must read "4 record(s)  <seconds> second(s)", with two spaces; the seconds
        // may be written in exponent form.
        QVERIFY2(QRegularExpression("^4 record\\(s\\)  [0-9.e-]+ second\\(s\\)$")
                     .match(form->StatusText())
                     .hasMatch(),
                 qPrintable(form->StatusText()));
        // Record numbers stand in the indicator column.
        QCOMPARE(form->Model().headerData(3, Qt::Vertical).toInt(), 4);
    }

    void OnlyTheSelectedTextRuns() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        auto* editor = FindControl<QPlainTextEdit>(form, "edtSql");
        // The selection runs from the start up to, but not including, the ';', so only the first
        // statement runs and gives "b" instead of all four names.
        editor->setPlainText("select name from People where id = 2;\nselect name from People");
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(editor->toPlainText().indexOf(';'), QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        QSignalSpy finished(form, &TSqlForm::RunFinished);
        FindControl<QAction>(form, "actRunSql")->trigger();
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(TSqlFixture::Column(*form, 0), QStringList{"b"});
    }

    void ParametersAreAskedForThenDefinedValuesAreSubstituted() {
        TSqlFixture main;
        TMessageRecorder recorder;
        // Answers are used in the order the questions come: Lowest = 2 and Skip = 'c d', so id > 2
        // and name <> 'c d' leaves only "e"; Skip is asked for even though PARAMETERS does not
        // declare it.
        recorder.Answers = {"2", "c d"};
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(
            *form, "PARAMETERS [Lowest] Long; select name from People where id > [Lowest] "
                   "and name <> [Skip] order by id"));
        QCOMPARE(recorder.Questions, (QStringList{"Set Value/Enter value for \"Lowest\"",
                                                  "Set Value/Enter value for \"Skip\""}));
        QCOMPARE(TSqlFixture::Column(*form, 0), QStringList{"e"});

        recorder.Questions.clear();
        // "&&a" takes the DEFINEd value 3 without any prompt, giving "c d".
        QVERIFY(TSqlFixture::Run(*form, "DEFINE a = 3\nselect name from People where id = &&a"));
        QVERIFY(recorder.Questions.isEmpty());
        QCOMPARE(TSqlFixture::Column(*form, 0), QStringList{"c d"});
    }

    void AScriptOfManyInsertsShowsItsRunningCount() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QStringList shown;
        // Collects each progress text; 2500 inserts must report at least the 1000 and 2000 marks
        // before the final "2500 Affected".
        connect(form, &TSqlForm::InfoShown, form, [&shown](const QString& text) { shown << text; });
        QString script = "create table Log (n integer, s text(20));\n";
        for (int i = 1; i <= 2500; ++i)
            script += QString("insert into Log (n, s) values (%1, 'r%1');\n").arg(i);
        QVERIFY(TSqlFixture::Run(*form, script));
        QVERIFY(shown.contains("Executing... 1000 Affected"));
        QVERIFY(shown.contains("Executing... 2000 Affected"));
        const QStringList lines = form->InfoText().split('\n');
        QCOMPARE(lines.value(0), QString("2500 Affected"));
        QVERIFY(lines.value(1).endsWith(" seconds. "));
        QCOMPARE(form->InfoColor(), QColor(Qt::black));
        QVERIFY(!form->ShowsGrid());
        // Count waits for the worker first, so the insert count is read only once the connection
        // is free.
        QCOMPARE(main.Count("select count(*) from Log"), 2500);
        // The tree lists the new table.
        main.Window->Worker().WaitIdle();
        QVERIFY(main.Window->ObjectView().Select("Log"));
    }

    // Each row gives a failing statement and a text its first error line must contain; an empty
    // text matches any line.
    void ErrorsAreRedLinesAndTheWindowGoesOn_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("named");
        QTest::newRow("no table") << "select * from Nowhere"
                                  << "Nowhere";
        QTest::newRow("alter") << "alter table People add column x integer"
                               << "ALTER";
        QTest::newRow("bad insert") << "insert into People (id) values (1, 2)"
                                    << "";
    }
    void ErrorsAreRedLinesAndTheWindowGoesOn() {
        QFETCH(QString, sql);
        QFETCH(QString, named);
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*form, sql));
        QCOMPARE(form->InfoColor(), QColor(Qt::red));
        QVERIFY(!form->ShowsGrid());
        const QStringList lines = form->InfoText().split('\n');
        QVERIFY2(lines.value(0).contains(named), qPrintable(form->InfoText()));
        // A failure shows as the error line, a blank line and "0 Affected", all in red.
        QCOMPARE(lines.value(1), QString());
        QCOMPARE(lines.value(2), QString("0 Affected"));
        // The rows stay as they were and the window runs the next statement.
        QCOMPARE(main.Count("select count(*) from People where name = 'a'"), 1);
        QVERIFY(TSqlFixture::Run(*form, "select count(*) from People"));
        QCOMPARE(TSqlFixture::Column(*form, 0), QStringList{"4"});
    }

    void CopyGivesTheExactTextOfEachSelectionMode() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*form, "select id, name, pic from People order by id"));
        TPanDBGrid* grid = form->Grid();
        struct TCase {
            std::function<void()> Select;
            QString Expected;
        };
        // Header click copies the column name and values, each line ending in CRLF; the row header
        // copies row 3 tab-separated with an empty NULL pic; one cell gives the bytes 0x0AFF10 as
        // hex; Select All adds the header row, and the 0x00 picture shows as "00".
        const TCase cases[] = {
            {[grid] { grid->horizontalHeader()->sectionClicked(1); },
             "name\r\na\r\nb\r\nc d\r\ne\r\n"},
            {[grid] { grid->verticalHeader()->sectionClicked(2); }, "3\tc d\t"},
            {[grid] { grid->SelectCell(0, 2); }, "0AFF10"},
            {[grid] { grid->SelectEverything(); },
             "id\tname\tpic\r\n1\ta\t0AFF10\r\n2\tb\t\r\n3\tc d\t\r\n4\te\t00\r\n"},
        };
        for (const TCase& c : cases) {
            c.Select();
            // Created before the trigger so that no emission is missed.
            QSignalSpy copied(form, &TSqlForm::Copied);
            FindControl<QAction>(form, "actCopyGrid")->trigger();
            QVERIFY(copied.wait(kWaitMs));
            QCOMPARE(QApplication::clipboard()->text(), c.Expected);
        }
        // The last case leaves the grid in the All selection mode.
        QCOMPARE(grid->Selection().Mode, TDBGridSelectOptions::All);
    }

    void AMemoCellOpensInTheTextViewer() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*form, "select id, notes from People order by id"));
        TPanDBGrid* grid = form->Grid();
        QVERIFY(form->findChildren<TTextViewerForm*>().isEmpty());
        // Emitting the grid's clicked signal on a memo cell opens exactly one viewer under the
        // form, holding the cell's full text.
        grid->clicked(form->Model().index(0, 1));
        const auto viewers = form->findChildren<TTextViewerForm*>();
        QCOMPARE(int(viewers.size()), 1);
        QCOMPARE(viewers.first()->Editor()->toPlainText(), QString("first note"));
    }

    void StopEndsALongQueryAndTheConnectionRunsTheNext() {
        // With 400 rows, the four-way cross join counts 400^4 = 25.6 billion rows, long enough to
        // be stopped.
        TSqlFixture main(400);
        TSqlForm* form = main.NewWindow();
        auto* editor = FindControl<QPlainTextEdit>(form, "edtSql");
        editor->setPlainText("select count(*) from Numbers a, Numbers b, Numbers c, Numbers d");
        QSignalSpy finished(form, &TSqlForm::RunFinished);
        FindControl<QAction>(form, "actRunSql")->trigger();
        // The trigger returns while the statement is still running, with Pause enabled.
        QVERIFY(form->Running());
        QVERIFY(FindControl<QAction>(form, "actPause")->isEnabled());
        // The statement runs on the worker; the window goes on meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(main.Window->Worker().RunningFor(&form->Model()), kWaitMs);
        FindControl<QAction>(form, "actPause")->trigger();
        // The run may already have finished by the time the spy is checked.
        QVERIFY(!finished.isEmpty() || finished.wait(kWaitMs));
        QVERIFY(form->InfoText().contains("Execution stopped."));
        QVERIFY(TSqlFixture::Run(*form, "select count(*) from Numbers"));
        QCOMPARE(TSqlFixture::Column(*form, 0), QStringList{"400"});
    }

    void AMillionRowResultOpensAtOnceAndScrollsToItsEnd() {
        // A self cross join of 1000 rows gives 1,000,000 rows.
        TSqlFixture main(1000);
        TSqlForm* form = main.NewWindow();
        form->resize(800, 600);
        QVERIFY(TSqlFixture::Run(*form, "select a.n, b.n from Numbers a, Numbers b"));
        TTableDataModel& model = form->Model();
        // The first result holds at most one page; the full count arrives later with Counted.
        QVERIFY(model.rowCount() <= TTableDataModel::kPageRows);
        QSignalSpy counted(&model, &TTableDataModel::Counted);
        QVERIFY(model.RecordCount() == 1'000'000 || counted.wait(kWaitMs));
        QCOMPARE(model.rowCount(), 1'000'000);
        QVERIFY(form->StatusText().startsWith("1000000 record(s)  "));
        TPanDBGrid* grid = form->Grid();
        grid->setFocus();
        grid->setCurrentIndex(model.index(0, 0));
        // Ctrl+End moves to the last row, index 999,999.
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), 999'999);
        QSignalSpy blocks(&model, &TTableDataModel::BlockRead);
        // Asking for a cell of a row not read yet reads its block (the painted grid asks so).
        model.index(999'999, 0).data();
        for (int i = 0; i < 20 && !model.IsCached(999'999); ++i)
            blocks.wait(kWaitMs / 20);
        // The expected values show the last row pairing 999 with 999.
        QCOMPARE(model.index(999'999, 0).data().toString(), QString("999"));
        QCOMPARE(model.index(999'999, 1).data().toString(), QString("999"));
        // Even after the jump to the end, the cache holds no more than kMaxPages pages.
        QVERIFY(model.CachedRows() <= TTableDataModel::kPageRows * TTableDataModel::kMaxPages);
        // The indicator is wide enough for seven digits.
        QVERIFY(grid->verticalHeader()->width() >= QFontInfo(grid->font()).pixelSize() * 7);
    }

    void AResultWithoutItsTablesKeyIsReadOnlyAndSaysWhy() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*form, "select id, name from People order by id"));
        // The read-only reason is found after the rows are shown, so the test waits until it is
        // set.
        QTRY_VERIFY_WITH_TIMEOUT(!form->Edits().Target().Reason.empty(), kWaitMs);
        auto* reason = FindControl<QLabel>(form, "lblReadOnly");
        QVERIFY2(reason->text().contains("does not hold the primary key of \"People\""),
                 qPrintable(reason->text()));
        QAbstractItemModel* model = form->Grid()->model();
        QVERIFY(!(model->flags(model->index(0, 1)) & Qt::ItemIsEditable));
        QApplication::clipboard()->setText("z");
        form->Grid()->SelectCell(0, 1);
        FindControl<QAction>(form, "actPasteGrid")->trigger();
        // Pasting into a cell that cannot be edited leaves "a" in place and puts the same reason
        // in the status bar.
        QCOMPARE(model->index(0, 1).data().toString(), QString("a"));
        QCOMPARE(form->StatusText(), reason->text());
    }

    void EditsArePostedAsOneUpdatePerRowAndReadAgain() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*form, kItemsScript));
        QVERIFY(TSqlFixture::Run(*form, "select id, name, price from Items order by id"));
        QTRY_VERIFY_WITH_TIMEOUT(form->Edits().Target().Editable(), kWaitMs);
        QAbstractItemModel* model = form->Grid()->model();
        // One row is edited with setData and another by paste, so two rows are pending when Post
        // is clicked.
        QVERIFY(model->setData(model->index(0, 1), "pencil"));
        QApplication::clipboard()->setText("3.25");
        form->Grid()->SelectCell(1, 2);
        FindControl<QAction>(form, "actPasteGrid")->trigger();
        QCOMPARE(model->index(1, 2).data().toString(), QString("3.25"));
        auto* post = FindControl<QToolButton>(form, "btnPost");
        QVERIFY(post->isEnabled());

        QSignalSpy finished(form, &TSqlForm::RunFinished);
        post->click();
        // Posting ends with RunFinished, after which the grid is read again and Post is disabled.
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY2(form->ShowsGrid(), qPrintable(form->InfoText()));
        QVERIFY(!post->isEnabled());
        QCOMPARE(TSqlFixture::Column(*form, 1), (QStringList{"pencil", "ink"}));
        QCOMPARE(TSqlFixture::Column(*form, 2), (QStringList{"1.5", "3.25"}));
        QCOMPARE(main.Count("select count(*) from Items where name = 'pencil' and price = 1.5"), 1);
        // mdb-export reads the database file outside the program, proving the pasted price reached
        // it.
        const auto exported = RunCommand("mdb-export " + ShellQuote(main.Path) + " Items");
        QVERIFY2(exported.Output.find("2,\"ink\",3.25") != std::string::npos,
                 exported.Output.c_str());
    }

    void RowsOtherWindowsShowAreReadAgainAfterAChange() {
        TSqlFixture main;
        TSqlForm* shown = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*shown, "select name from People order by id"));
        // Lets pending events run so the first window has settled before the second one opens.
        QTest::qWait(0);
        TSqlForm* changing = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*changing, "DELETE FROM People WHERE id = 1"));
        // The DELETE in the other window must make the first window read its rows again; QTRY
        // polls until they match.
        QTRY_COMPARE_WITH_TIMEOUT(TSqlFixture::Column(*shown, 0), (QStringList{"b", "c d", "e"}),
                                  kWaitMs);
        QVERIFY(shown->ShowsGrid());
    }

    void AValueItsColumnCannotHoldIsARedLineAndTheEditsStay() {
        TSqlFixture main;
        TSqlForm* form = main.NewWindow();
        QVERIFY(TSqlFixture::Run(*form, kItemsScript));
        QVERIFY(TSqlFixture::Run(*form, "select * from Items"));
        QTRY_VERIFY_WITH_TIMEOUT(form->Edits().Target().Editable(), kWaitMs);
        QAbstractItemModel* model = form->Grid()->model();
        // A text that is not a number for the DOUBLE column price; posting must report it in red,
        // keep the edits pending and change no row.
        QVERIFY(model->setData(model->index(0, 2), "1 or 1=1"));
        QSignalSpy finished(form, &TSqlForm::RunFinished);
        FindControl<QToolButton>(form, "btnPost")->click();
        QVERIFY(!finished.isEmpty() || finished.wait(kWaitMs));
        QVERIFY2(form->InfoText().contains("\"1 or 1=1\" is not a number for column price."),
                 qPrintable(form->InfoText()));
        QCOMPARE(form->InfoColor(), QColor(Qt::red));
        QVERIFY(form->Edits().Pending());
        QCOMPARE(main.Count("select count(*) from Items where price = 1.5"), 1);
        // Cancel drops the pending edit and the stored 1.5 shows again.
        FindControl<QToolButton>(form, "btnCancel")->click();
        QVERIFY(!form->Edits().Pending());
        QCOMPARE(model->index(0, 2).data().toString(), QString("1.5"));
    }

    void SavedSqlFilesAreListedAndOpenAgain() {
        TSqlFixture main;
        TMessageRecorder recorder;
        const QString file = QString::fromStdString((main.Dir / "saved.sql").string());
        // The hook replaces the file dialog with a fixed path, and it is reset right after the
        // save.
        TSqlForm::SetChooseFile([file](QWidget*, const QString&, bool) { return file; });
        TSqlForm* form = main.NewWindow();
        FindControl<QPlainTextEdit>(form, "edtSql")->setPlainText("select 1");
        FindControl<QAction>(form, "tbSave")->trigger();
        TSqlForm::SetChooseFile({});
        QCOMPARE(recorder.Messages, QStringList{"Sql File \"" + file + "\" Saved"});
        // The saved file goes to the front of the recent SQL files list.
        QCOMPARE(QString::fromStdString(TSqlMruList::Entries().front()), file);
        TSqlForm* opened = main.Window->OpenSqlFileWindow(file.toStdString());
        QVERIFY(opened);
        auto* tabs = FindControl<QTabWidget>(main.Window.get(), "pgcChild");
        // The tab title is a space followed by the file name.
        QCOMPARE(tabs->tabText(tabs->currentIndex()), QString(" saved.sql"));
        QCOMPARE(FindControl<QPlainTextEdit>(opened, "edtSql")->toPlainText(), QString("select 1"));
    }
};

static TRegisterSuite<SqlWindowTest> gRegister("SqlWindowTest");

} // namespace tabulex::test::ui

#include "SqlWindowTest.moc"
