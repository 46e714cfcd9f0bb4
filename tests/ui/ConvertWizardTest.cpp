// The conversion wizards walked page by page to the run, for every convert type: the file a
// wizard writes is the file the command line writes from the session the wizard saved.

#include "WizardSupport.h"
#include "e2e/CliSupport.h"
#include "model/ConvertTypeOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSyntaxHighlighter>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

namespace tabulex::test::ui {

using namespace tabulex::ui;
namespace fs = std::filesystem;

namespace {

// One data row of the walk test: the convert type, the format the wizard is opened with, and the
// source to pick.
struct TWalk {
    const char* ConvertType;
    const char* Format;
    //! The table, the query text, or the tables of a set joined by ",".
    const char* Source;
};

// Built once; the test data passes an index into this list, and each convert type appears with
// three formats.
const std::vector<TWalk>& Walks() {
    static const std::vector<TWalk> walks = {
        {"TableToSelectFile", "Csv", "Sales2023"},
        {"TableToSelectFile", "Json", "Sales2023"},
        {"TableToSelectFile", "Sql", "Sales2023"},
        {"QueryToSelectFile", "Csv", "SELECT Id, Name FROM Sales2024 WHERE Id > 2"},
        {"QueryToSelectFile", "Xml", "SELECT * FROM Sales2023 ORDER BY Id DESC"},
        {"QueryToSelectFile", "Html", "SELECT Name, Price FROM Sales2024"},
        {"TableSetToSelectFile", "Csv", "Sales2023,Sales2024"},
        {"TableSetToSelectFile", "Json", "Sales2023,Sales2024"},
        {"TableSetToSelectFile", "Sql", "Sales2023,Sales2024"},
        {"TableSetToSelectFileSet", "Csv", "Sales2023,Sales2024"},
        {"TableSetToSelectFileSet", "Xml", "Sales2023,Sales2024"},
        {"TableSetToSelectFileSet", "Html", "Sales2023,Customers"},
    };
    return walks;
}

// Removes whatever an earlier run left under tabulex-ui-tests/wizard/name and creates the folder
// empty, so a comparison sees only this run's files.
fs::path TestDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / "tabulex-ui-tests" / "wizard" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

//! The small database the walks read: two similar tables and one other.
const fs::path& SalesDatabase() {
    // The lambda runs on the first call only, so every test in the process shares one database
    // file. The numbers match the row counts the tests expect, such as 3 preview rows for
    // Customers and 6 for Sales2024.
    static const fs::path path = [] {
        fs::path file = TestDir("database") / "sales.mdb";
        MakeSalesDatabase(file,
                          {{"Customers", 3}, {"Orders", 25}, {"Sales2023", 5}, {"Sales2024", 6}});
        return file;
    }();
    return path;
}

// Table types pick by the combo text and query types paste the SQL. Set types first clear every
// check, then check each row whose column 1 name is in the comma-separated list, so only the
// listed tables end up checked.
void ChooseSource(TWizardFixture& w, const TWalk& walk) {
    const std::string type = walk.ConvertType;
    if (type == "TableToSelectFile") {
        w.Control<QComboBox>("Source", "cbbSourceTable")->setCurrentText(walk.Source);
    } else if (type == "QueryToSelectFile") {
        w.Control<QPlainTextEdit>("Source", "edtSql")->setPlainText(walk.Source);
    } else {
        auto* grid = w.Control<QTableWidget>("Source", "grdTableList");
        w.ClickOn("Source", "btnSelectNone");
        const QStringList wanted = QString(walk.Source).split(',');
        for (int r = 0; r < grid->rowCount(); ++r)
            if (wanted.contains(grid->item(r, 1)->text()))
                grid->item(r, 0)->setCheckState(Qt::Checked);
    }
}

//! Every file under a folder (or the one file), by its name relative to it, with its bytes.
std::map<std::string, std::string> Files(const fs::path& target) {
    // Only the top level of a folder is read, and .bak files are left out; a std::map keyed by
    // name makes two reads compare equal whatever order the folder lists them in.
    std::map<std::string, std::string> files;
    if (fs::is_regular_file(target))
        files[target.filename().string()] = ReadBytes(target);
    else
        for (const auto& entry : fs::directory_iterator(target))
            if (entry.is_regular_file() && entry.path().extension() != ".bak")
                files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

} // namespace

class ConvertWizardTest : public QObject {
    Q_OBJECT
private slots:
    // One row per walk, named type-format such as TableToSelectFile-Csv, carrying the walk's
    // index.
    void EachConvertTypeWalksToTheRunAndWritesWhatTheCommandLineWrites_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(Walks().size()); ++i) {
            const TWalk& walk = Walks()[static_cast<std::size_t>(i)];
            QTest::newRow((std::string(walk.ConvertType) + "-" + walk.Format).c_str()) << i;
        }
    }
    void EachConvertTypeWalksToTheRunAndWritesWhatTheCommandLineWrites() {
        QFETCH(int, index);
        const TWalk& walk = Walks()[static_cast<std::size_t>(index)];
        TMessageRecorder recorder;
        const fs::path dir = TestDir(std::string(walk.ConvertType) + walk.Format);
        // Types ending in Set write one file per table into a folder: TableSetToSelectFileSet with
        // Xml writes into dir/out, while TableToSelectFile with Csv writes dir/out.csv.
        const bool folder = std::string(walk.ConvertType).ends_with("Set");
        std::string ext = QString(walk.Format).toLower().toStdString();
        const fs::path target = dir / (folder ? "out" : "out." + ext);
        fs::path saved;
        {
            TWizardFixture w(walk.ConvertType, walk.Format, SalesDatabase().string());
            w.Dialog().show();
            ChooseSource(w, walk);
            w.Click("btnNext");
            QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Dest"));
            if (folder) {
                fs::create_directories(target);
                w.Control<QLineEdit>("Dest", "edtDataFolder")->setText(Q(target.string()));
            } else {
                w.Control<QLineEdit>("Dest", "edtDataFile")->setText(Q(target.string()));
            }
            // Sql output needs a dialect; SQLite is chosen by its shown text.
            if (std::string(walk.Format) == "Sql") {
                auto* dialect = w.Control<QComboBox>("Dest", "cbbDBType");
                dialect->setCurrentIndex(dialect->findText("SQLite"));
            }
            w.Click("btnNext");
            // Set-to-set walks pass an item map page, with one row for each of the walk's two
            // tables.
            if (folder) {
                QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("ItemMap"));
                QCOMPARE(w.Control<QTableWidget>("ItemMap", "grdTables")->rowCount(), 2);
                w.Click("btnNext");
            }
            QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Summary"));
            QVERIFY(w.Control<QPlainTextEdit>("Summary", "memSummary")
                        ->toPlainText()
                        .startsWith("From : "));
            QSignalSpy finished(&w.Runner(), &TSessionRunner::Finished);
            w.Click("btnNext");
            QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Convert"));
            // The spy is checked before waiting because the run may already have finished, and
            // wait only sees signals sent after it starts; the test requires the first argument of
            // Finished to be true.
            QVERIFY(finished.count() > 0 || finished.wait(60000));
            QCOMPARE(finished.first().at(0).toBool(), true);
            QCOMPARE(w.Control<QLabel>("Convert", "lblNotify")->text(), QString("Finished"));
            QVERIFY(recorder.Messages.isEmpty());

            // The saved session takes the session's default extension; the TFileAnswer is set up
            // before the click that saves to it.
            saved = dir / ("saved." + w.Wizard->Session().DefaultExt);
            TFileAnswer answer(saved.string());
            w.Click("btnSaveSession");
            QVERIFY(fs::exists(saved));
            w.Click("btnClose");
            QVERIFY(!w.Dialog().isVisible());
        }
        // Every output file must be non-empty; then the outputs are deleted so only the command
        // line's run can bring them back.
        const auto fromWizard = Files(target);
        QVERIFY(!fromWizard.empty());
        for (const auto& [name, bytes] : fromWizard)
            QVERIFY2(!bytes.empty(), name.c_str());
        if (folder)
            fs::remove_all(target);
        else
            fs::remove(target);
        // The command line runs the saved session against the same database and must write byte
        // for byte the same files.
        TCliResult cli =
            RunTabulex({"session=" + saved.string(), "database=" + SalesDatabase().string()}, dir);
        QVERIFY2(cli.ExitCode == 0, cli.Stderr.c_str());
        QVERIFY(Files(target) == fromWizard);
    }

    // For each format, the Dest control that carries the set's name and the name expected in it:
    // Xml gets the singular Sale, the others Sales.
    void SimilarTablesIntoOneFileAreNamedAfterTheirSet_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("name");
        QTest::newRow("Excel") << "Excel"
                               << "cbbSheetName"
                               << "Sales";
        QTest::newRow("Xml") << "Xml"
                             << "edtRecordName"
                             << "Sale";
        QTest::newRow("Json") << "Json"
                              << "edtArrayName"
                              << "Sales";
        QTest::newRow("Sql") << "Sql"
                             << "edtTable"
                             << "Sales";
    }
    // Picking Sales2023 and Sales2024 makes the default file base name sales. The named control is
    // a line edit or, for the Excel sheet name, a combo box, so qobject_cast decides which text to
    // read.
    void SimilarTablesIntoOneFileAreNamedAfterTheirSet() {
        QFETCH(QString, format);
        QFETCH(QString, box);
        QFETCH(QString, name);
        TMessageRecorder recorder;
        TWizardFixture w("TableSetToSelectFile", S(format), SalesDatabase().string());
        w.Dialog().show();
        // The walk's Format is empty here, as ChooseSource reads only the type and source.
        ChooseSource(w, {"TableSetToSelectFile", "", "Sales2023,Sales2024"});
        w.Click("btnNext");
        QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Dest"));
        const QString file = w.Control<QLineEdit>("Dest", "edtDataFile")->text();
        QVERIFY2(QFileInfo(file).completeBaseName() == "sales", qPrintable(file));
        QWidget* named = w.Control<QWidget>("Dest", qPrintable(box));
        auto* line = qobject_cast<QLineEdit*>(named);
        const QString shown = line ? line->text() : qobject_cast<QComboBox*>(named)->currentText();
        QCOMPARE(shown, name);
        QVERIFY(recorder.Messages.isEmpty());
    }

    // Choosing Orders starts the preview on the configuration's worker, which is still busy when
    // setCurrentText returns; Idle lets it finish. Orders' 25 rows are cut to the first 10,
    // numbered from 1 in the vertical header, so row 9 holds item 10.
    void TheSourcePagesPreviewTenRowsOffTheWindowThread() {
        TMessageRecorder recorder;
        TWizardFixture table("TableToSelectFile", "Csv", SalesDatabase().string());
        table.Dialog().show();
        // A database without schemas shows no schema box.
        QVERIFY(table.Control<QComboBox>("Source", "cbbSourceSchema")->isHidden());
        QVERIFY(table.Control<QLabel>("Source", "lblSchema")->isHidden());
        table.Control<QComboBox>("Source", "cbbSourceTable")->setCurrentText("Orders");
        QVERIFY(table.Wizard->Configuration().Worker().Busy());
        table.Idle();
        auto* grid = table.Control<QTableWidget>("Source", "grdData");
        QCOMPARE(grid->rowCount(), 10);
        QCOMPARE(grid->columnCount(), 4);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), QString("Id"));
        QCOMPARE(grid->verticalHeaderItem(0)->text(), QString("1"));
        QCOMPARE(grid->item(9, 1)->text(), QString("Orders item 10"));

        // The query wizard is not shown; its SQL box carries a syntax highlighter, and Get Fields
        // previews all three Customers rows in the one chosen column.
        TWizardFixture query("QueryToSelectFile", "Csv", SalesDatabase().string());
        auto* sql = query.Control<QPlainTextEdit>("Source", "edtSql");
        QVERIFY(sql->document()->findChild<QSyntaxHighlighter*>() != nullptr);
        sql->setPlainText("SELECT Name FROM Customers");
        query.ClickOn("Source", "btnGetFields");
        query.Idle();
        grid = query.Control<QTableWidget>("Source", "grdData");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->columnCount(), 1);
        QVERIFY(recorder.Messages.isEmpty());
    }

    void EachKindOfHandWrittenSessionOpensOnItsSummaryWithItsSourceShown() {
        TMessageRecorder recorder;
        const fs::path dir = TestDir("kinds");
        const std::string out = (dir / "out").string();
        fs::create_directories(out);
        // One hand-written session file per kind: its keys, ending with an empty DestFile or
        // DestFolder so the target path can be appended, and a check of the source page after
        // loading.
        struct TKind {
            const char* File;
            const char* Keys;
            std::function<void(TWizardFixture&)> Check;
        };
        const std::vector<TKind> kinds = {
            {"t.uld",
             "ConvertType=TableToSelectFile\r\nSourceType=Table\r\nDestType=Csv\r\n"
             "SourceTable=Sales2024\r\nDestFile=",
             [](TWizardFixture& w) {
                 QCOMPARE(w.Control<QComboBox>("Source", "cbbSourceTable")->currentText(),
                          QString("Sales2024"));
                 QCOMPARE(w.Control<QTableWidget>("Source", "grdData")->rowCount(), 6);
             }},
            {"q.ulq",
             "ConvertType=QueryToSelectFile\r\nSourceType=Query\r\nDestType=Json\r\n"
             "Sql=SELECT Id{<br>}FROM Customers\r\nDestFile=",
             [](TWizardFixture& w) {
                 // The {<br>} in the stored Sql comes back as a line break in the editor.
                 QCOMPARE(w.Control<QPlainTextEdit>("Source", "edtSql")->toPlainText(),
                          QString("SELECT Id\nFROM Customers"));
                 QCOMPARE(w.Control<QTableWidget>("Source", "grdData")->rowCount(), 3);
             }},
            {"a.ula",
             "ConvertType=TableSetToSelectFileSet\r\nSourceType=TableSet\r\n"
             "DestType=XmlSet\r\nSelectedItems=Customers,Sales2023\r\nDestFolder=",
             [](TWizardFixture& w) {
                 auto* map = w.Control<QTableWidget>("ItemMap", "grdTables");
                 QCOMPARE(map->rowCount(), 2);
                 QCOMPARE(map->item(1, 1)->text(), QString("Sales2023"));
             }},
        };
        for (const TKind& kind : kinds) {
            const fs::path file = dir / kind.File;
            // A kind is a folder kind when its keys end in DestFolder=; those get the out folder,
            // the rest get out/x.data.
            const bool folder = std::string(kind.Keys).ends_with("DestFolder=");
            WriteBytes(file, std::string(kind.Keys) + (folder ? out : out + "/x.data") + "\r\n");
            // Rewrites the file with the [Unload] section header in front of what the first write
            // put there.
            WriteBytes(file, "[Unload]\r\n" + ReadBytes(file));
            // The convert type and destination type are read from the file itself; BaseType turns
            // the destination type into the format the fixture is opened with.
            auto type = TConvertTypeOptions::FromSessionFile(file.string());
            QVERIFY(type);
            TWizardFixture w(type->ConvertType, TConvertTypeOptions::BaseType(type->DestType),
                             SalesDatabase().string());
            w.Load(file.string());
            // Loading a complete session opens the wizard on its summary page.
            QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Summary"));
            kind.Check(w);
            const QString summary =
                w.Control<QPlainTextEdit>("Summary", "memSummary")->toPlainText();
            QVERIFY2(summary.contains(Q(folder ? out : out + "/x.data")), qPrintable(summary));
        }
        QVERIFY2(recorder.Messages.isEmpty(), qPrintable(recorder.Messages.join("; ")));
    }

    void ASessionSavedInTheWizardOpensWithEveryValueShown() {
        TMessageRecorder recorder;
        const fs::path dir = TestDir("reopen");
        const fs::path session = dir / "hand.uls";
        // Each value is written by hand and then looked for in its control: DestHeader=-1 shows as
        // a checked header box, LoadRowsType=Part with LoadRows=3 as Part and 3, and SkipRows and
        // ErrorsToAllow in their spin boxes.
        WriteBytes(session, "[Unload]\r\nConvertType=TableSetToSelectFile\r\nSourceType=TableSet"
                            "\r\nDestType=Csv\r\nSelectedItems=Sales2024\r\nDestFile=" +
                                (dir / "all.csv").string() +
                                "\r\nDestDelimiter=#\r\nDestHeader=-1\r\nLoadRowsType=Part\r\n"
                                "LoadRows=3\r\nSkipRows=1\r\nErrorsToAllow=7\r\n");
        TWizardFixture w("TableSetToSelectFile", "Csv", SalesDatabase().string());
        w.Load(session.string());
        QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex("Summary"));
        // Only Sales2024 was listed in SelectedItems, so it must be the one checked table.
        auto* grid = w.Control<QTableWidget>("Source", "grdTableList");
        QStringList checked;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, 0)->checkState() == Qt::Checked)
                checked << grid->item(r, 1)->text();
        QCOMPARE(checked, QStringList({"Sales2024"}));
        QCOMPARE(w.Control<QLineEdit>("Dest", "edtDataFile")->text(),
                 Q((dir / "all.csv").string()));
        QCOMPARE(w.Control<QComboBox>("Dest", "cbbDelimiter")->currentText(), QString("#"));
        QVERIFY(w.Control<QCheckBox>("Dest", "chkHeader")->isChecked());
        QCOMPARE(w.Control<QComboBox>("Summary", "cbbConvertRows")->currentText(), QString("Part"));
        QCOMPARE(w.Control<QSpinBox>("Summary", "edtConvertRows")->value(), 3);
        QCOMPARE(w.Control<QSpinBox>("Summary", "edtSkipRows")->value(), 1);
        QCOMPARE(w.Control<QSpinBox>("Summary", "edtErrorsToAllow")->value(), 7);
        QVERIFY(
            w.Control<QPlainTextEdit>("Summary", "memSummary")->toPlainText().contains("all.csv"));
        QVERIFY(recorder.Messages.isEmpty());
    }
};

static TRegisterSuite<ConvertWizardTest> gRegister("ConvertWizardTest");

} // namespace tabulex::test::ui

#include "ConvertWizardTest.moc"
