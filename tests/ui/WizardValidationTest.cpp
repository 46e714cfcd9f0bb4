// Every check of the source, source set, item map and summary pages shows its message on
// the page that raises it, and the wizard stays there.

#include "WizardSupport.h"
#include "ui/wizard/SelectConvertTypeDlg.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <filesystem>
#include <functional>

namespace tabulex::test::ui {

using namespace tabulex::ui;
namespace fs = std::filesystem;

namespace {

// One row of the data-driven check below; Name becomes the row's name, and Message is the only
// text the recorder may hold afterwards.
struct TCheckCase {
    const char* Name;
    const char* ConvertType;
    //! The page the wizard is on when the message shows.
    const char* Page;
    //! Brings the wizard to the page and does what raises the message.
    std::function<void(TWizardFixture&)> Act;
    const char* Message;
};

//! A session file of the type with the given keys, opened in the wizard.
void Open(TWizardFixture& w, const std::string& type, const std::string& keys) {
    // Every case writes the same file, but each case runs alone in its own fixture, so the file is
    // rewritten before each load.
    fs::path file = fs::temp_directory_path() / "tabulex-ui-tests" / "checks.ses";
    fs::create_directories(file.parent_path());
    // Set types take the TableSet source, and the destination gains "Set" when the type ends in
    // Set. For example, TableSetToSelectFileSet gives TableSet and CsvSet, while TableToSelectFile
    // gives Table and Csv.
    const bool set = type.starts_with("TableSet");
    WriteBytes(file, "[Unload]\r\nConvertType=" + type +
                         "\r\nSourceType=" + (set ? "TableSet" : "Table") + "\r\nDestType=Csv" +
                         (type.ends_with("Set") ? "Set" : "") + "\r\n" + keys);
    w.Load(file.string());
}

// Built on the first call and kept, so the _data function and the test function index the same
// vector.
const std::vector<TCheckCase>& Cases() {
    static const std::vector<TCheckCase> cases = {
        {"NoTable", "TableToSelectFile", "Source", [](TWizardFixture& w) { w.Click("btnNext"); },
         "choice or input table name"},
        {"NoSchema", "TableToSelectFile", "Source",
         [](TWizardFixture& w) {
             auto* schema = w.Control<QComboBox>("Source", "cbbSourceSchema");
             // While signals are blocked, no slot connected to the combo runs as it gains "dbo"
             // and loses its selection. Next therefore meets a schema list with nothing chosen.
             schema->blockSignals(true);
             schema->addItem("dbo");
             schema->setCurrentIndex(-1);
             schema->blockSignals(false);
             w.Control<QComboBox>("Source", "cbbSourceTable")->setCurrentText("Table1");
             w.Click("btnNext");
         },
         "choice or input schema name"},
        {"UnknownSchema", "TableToSelectFile", "Summary",
         [](TWizardFixture& w) {
             // The loaded session takes the wizard to the summary, which is where the unknown
             // schema is reported.
             Open(w, "TableToSelectFile", "SourceSchema=sales\r\nSourceTable=Table1\r\n");
         },
         "Source DB Schema: \"sales\" not exists."},
        {"UnknownTable", "TableToSelectFile", "Summary",
         [](TWizardFixture& w) { Open(w, "TableToSelectFile", "SourceTable=Table9\r\n"); },
         "Source DB Table: \"Table9\" not exists."},
        {"NoQuery", "QueryToSelectFile", "Source",
         [](TWizardFixture& w) {
             // A query of only spaces and line breaks is treated as no query.
             w.Control<QPlainTextEdit>("Source", "edtSql")->setPlainText("  \n ");
             w.Click("btnNext");
         },
         "Please input query."},
        {"NoItems", "TableSetToSelectFile", "Source",
         [](TWizardFixture& w) {
             // ClickOn is used because buttons of this name repeat on other pages.
             w.ClickOn("Source", "btnSelectNone");
             w.Click("btnNext");
         },
         "Please select items."},
        {"NoMappedItems", "TableSetToSelectFileSet", "ItemMap",
         [](TWizardFixture& w) {
             // Two clicks of Next bring the wizard to the ItemMap page, where the first-column
             // check of every row is then cleared.
             w.Click("btnNext");
             w.Click("btnNext");
             auto* grid = w.Control<QTableWidget>("ItemMap", "grdTables");
             for (int r = 0; r < grid->rowCount(); ++r)
                 grid->item(r, 0)->setCheckState(Qt::Unchecked);
             w.Click("btnNext");
         },
         "please select items"},
        {"LogFileCannotBeCreated", "TableToSelectFile", "Summary",
         [](TWizardFixture& w) {
             Open(w, "TableToSelectFile", "SourceTable=Table1\r\n");
             // The answer gives the log file chooser a path inside a folder that does not exist.
             // The name is refused, so the field stays empty, and the hooks are restored when the
             // lambda returns.
             TFileAnswer answer("/nonexistent-folder/run.log");
             QTest::mouseClick(w.Control<QToolButton>("Summary", "btnLogFile"), Qt::LeftButton);
             QVERIFY(w.Control<QLineEdit>("Summary", "edtLogFile")->text().isEmpty());
         },
         "Can not create log file \"/nonexistent-folder/run.log\": No such file or directory, "
         "please select another file."},
    };
    return cases;
}

} // namespace

class WizardValidationTest : public QObject {
    Q_OBJECT
private slots:
    void EachCheckShowsItsMessageOnThePageThatRaisesIt_data() {
        QTest::addColumn<int>("index");
        // Rows carry only an index into Cases(), and the test function looks the case up again by
        // that index.
        for (int i = 0; i < static_cast<int>(Cases().size()); ++i)
            QTest::newRow(Cases()[static_cast<std::size_t>(i)].Name) << i;
    }
    void EachCheckShowsItsMessageOnThePageThatRaisesIt() {
        QFETCH(int, index);
        const TCheckCase& c = Cases()[static_cast<std::size_t>(index)];
        // The recorder exists before the wizard is built, so a message raised while the pages load
        // is also caught and would fail the comparison.
        TMessageRecorder recorder;
        TWizardFixture w(c.ConvertType, "Csv");
        w.Dialog().show();
        c.Act(w);
        // Waits out any database work the last action started before the messages are compared.
        w.Idle();
        QCOMPARE(recorder.Messages, QStringList({c.Message}));
        // Checks that the wizard is on the case's page, whether it stayed there or a load took it
        // there.
        QCOMPARE(w.Dialog().CurrentIndex(), w.Wizard->PageIndex(c.Page));
    }

    // Eight radio buttons, with Sql chosen at the start. Checking JSON changes Format to "Json",
    // and Next accepts the dialog.
    void TheSelectConvertTypeDialogOffersEightFormatsAndGivesTheChosenOne() {
        TSelectDestFileTypeDlg dialog;
        QCOMPARE(dialog.windowTitle(), QString("Select Convert Type"));
        auto buttons =
            FindControl<QWidget>(&dialog, "rgTargetFormat")->findChildren<QRadioButton*>();
        QCOMPARE(buttons.size(), 8);
        QCOMPARE(dialog.Format(), std::string("Sql"));
        FindControl<QRadioButton>(&dialog, "rbJSON")->setChecked(true);
        QCOMPARE(dialog.Format(), std::string("Json"));
        dialog.show();
        QTest::mouseClick(FindControl<QPushButton>(&dialog, "btnNext"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void TheSelectConvertTypeDialogListsTheFormatsInItsOrder() {
        const std::pair<const char*, const char*> expected[] = {
            {"SQL", "Sql"},     {"TXT", "Txt"}, {"CSV", "Csv"},   {"TSV", "Tsv"},
            {"Excel", "Excel"}, {"XML", "Xml"}, {"JSON", "Json"}, {"Html", "Html"}};
        TSelectDestFileTypeDlg dialog;
        auto* group = FindControl<QWidget>(&dialog, "rgTargetFormat");
        // Layout order is the order the user sees. Each item must be a radio button, only the
        // first starts checked, and checking each in turn sets the matching format name.
        QCOMPARE(group->layout()->count(), int(std::size(expected)));
        for (int i = 0; i < group->layout()->count(); ++i) {
            auto* button = qobject_cast<QRadioButton*>(group->layout()->itemAt(i)->widget());
            QVERIFY(button);
            QCOMPARE(button->text(), QString(expected[i].first));
            QCOMPARE(button->isChecked(), i == 0);
            button->setChecked(true);
            QCOMPARE(dialog.Format(), std::string(expected[i].second));
        }
    }
};

static TRegisterSuite<WizardValidationTest> gRegister("WizardValidationTest");

} // namespace tabulex::test::ui

#include "WizardValidationTest.moc"
