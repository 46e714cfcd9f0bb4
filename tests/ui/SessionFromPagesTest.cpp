// A session saved from the pages runs on the command line exactly like the same session
// written by hand.

#include "UiTestSupport.h"
#include "e2e/CliSupport.h"
#include "ui/columnmap/FileColumnMapController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {

// One data-driven case: which destination and table the pages use, how Drive sets the page
// controls, and which keys a hand-written session needs to match them.
struct TCase {
    const char* Name;
    const char* DestType;
    const char* Table;
    std::function<void(TPageFixture&)> Drive;
    //! The format's own keys of the hand-written session, after the common ones.
    std::string HandKeys;
};

// findText gives -1 when no item has that text, and setCurrentIndex(-1) leaves no item chosen.
void Pick(QComboBox* box, const char* text) {
    box->setCurrentIndex(box->findText(text));
}

// Writes straight into the column map's model; the include box needs Qt::CheckStateRole, and the
// other cells use the default edit role.
void Cell(TPageFixture& page, int row, int column, const QVariant& value, int role = Qt::EditRole) {
    TColumnMapModel& model = page.Configuration().ColumnMap().MapView().Model();
    model.setData(model.index(row, column), value, role);
}

// Built once on first call and shared by the _data slot and the test slot, which pick a case by
// index.
const std::vector<TCase>& Cases() {
    static const std::vector<TCase> cases = {
        {"CsvWithChosenAndRenamedColumns", "Csv", "Table1",
         [](TPageFixture& page) {
             Pick(page.Control<QComboBox>("cbbEncoding"), "UTF-8");
             Pick(page.Control<QComboBox>("cbbQuote"), "\"");
             // Unchecking row 2, the third column, drops 3 from the hand keys' list:
             // Columns=1|2|4|5|6|7|8|9; the rename and the null-if edit travel in the Fields line
             // copied below.
             Cell(page, 2, TColumnMapModel::colInclude, Qt::Unchecked, Qt::CheckStateRole);
             Cell(page, 1, TColumnMapModel::colDest, "Bee");
             Cell(page, 4, TColumnMapModel::colNullIf, "");
         },
         "Encoding=UTF-8\r\nDestDelimiter=,\r\nDestQuotedBy=\"\r\nDestHeader=-1\r\n"
         "Columns=1|2|4|5|6|7|8|9\r\n"},
        {"SqlUpsertForPostgres", "Sql", "Table1",
         [](TPageFixture& page) {
             Pick(page.Control<QComboBox>("cbbDBType"), "PostgreSQL");
             Pick(page.Control<QComboBox>("cbbMode"), "Upsert");
             page.Control<QLineEdit>("edtUpdateKey")->setText("A");
             page.Control<QLineEdit>("edtTable")->setText("target");
             page.Control<QLineEdit>("edtTable")->setText("target");
             Pick(page.Control<QComboBox>("cbbMode"), "Upsert");
         },
         "Encoding=ANSI\r\nDestDBType=PostgreSQL\r\nDestTable=target\r\nDestMode=Upsert\r\n"
         "DestUpdateKey=A\r\n"},
    };
    return cases;
}

} // namespace

class SessionFromPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Adds one row per case, named by its Name and carrying its index into Cases().
    void ASessionSavedFromThePagesRunsLikeTheSameSessionWrittenByHand_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < static_cast<int>(Cases().size()); ++i)
            QTest::newRow(Cases()[static_cast<std::size_t>(i)].Name) << i;
    }
    void ASessionSavedFromThePagesRunsLikeTheSameSessionWrittenByHand() {
        QFETCH(int, index);
        const TCase& c = Cases()[static_cast<std::size_t>(index)];
        namespace fs = std::filesystem;
        // Each case gets its own folder, emptied first so outputs from an earlier run cannot make
        // the comparison pass.
        fs::path dir = fs::temp_directory_path() / "tabulex-ui-tests" / "session" / c.Name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string ext = std::string(c.DestType) == "Sql" ? "sql" : "csv";
        const fs::path database = TestTables();

        fs::path pagesSession = dir / "pages.uld";
        {
            // The block scope destroys the page before the saved session is read and run.
            TPageFixture page("TableToSelectFile", c.DestType);
            page.ChooseTable(c.Table);
            page.Control<QLineEdit>("edtDataFile")
                ->setText(QString::fromStdString((dir / ("pages." + ext)).string()));
            c.Drive(page);
            QVERIFY(page.Configuration().SaveSessionFile(pagesSession.string()));
        }
        // The pages' own choice of fields, as a user would copy it into a hand-made file.
        std::string saved = ReadBytes(pagesSession);
        std::size_t at = saved.find("Fields=");
        QVERIFY(at != std::string::npos);
        // Copies the line from "Fields=" up to but not including its CRLF; if no CRLF followed,
        // npos - at would take the rest of the file.
        std::string fields = saved.substr(at, saved.find("\r\n", at) - at);

        fs::path handSession = dir / "hand.uld";
        // The hand-written session holds the common keys, then the case's own keys, then the
        // copied Fields line, each ended by CRLF.
        WriteBytes(handSession, "[Unload]\r\nConvertType=TableToSelectFile\r\nSourceType=Table\r\n"
                                "DestType=" +
                                    std::string(c.DestType) + "\r\nSourceTable=" + c.Table +
                                    "\r\nDestFile=" + (dir / ("hand." + ext)).string() + "\r\n" +
                                    c.HandKeys + fields + "\r\n");

        // Both sessions run through the command line against the same test database and differ
        // only in their output file, pages.* or hand.*.
        for (const fs::path& session : {pagesSession, handSession}) {
            TCliResult run =
                RunTabulex({"session=" + session.string(), "database=" + database.string(),
                            "logfile=" + (dir / "run.log").string()},
                           dir);
            QVERIFY2(run.ExitCode == 0, run.Stderr.c_str());
        }
        const std::string pages = ReadBytes(dir / ("pages." + ext));
        // Without this check, two runs that both wrote empty files would compare equal.
        QVERIFY(!pages.empty());
        QCOMPARE(QString::fromStdString(pages),
                 QString::fromStdString(ReadBytes(dir / ("hand." + ext))));
    }
};

static TRegisterSuite<SessionFromPagesTest> gRegister("SessionFromPagesTest");

} // namespace tabulex::test::ui

#include "SessionFromPagesTest.moc"
