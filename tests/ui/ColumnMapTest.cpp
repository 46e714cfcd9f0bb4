// The columns map: built from the source, edited in the grid, checked, saved and loaded.

#include "UiTestSupport.h"
#include "ui/columnmap/FileColumnMapController.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {

// The model behind the columns map grid of the page's configuration; every helper below reads and
// writes through it.
TColumnMapModel& Model(TPageFixture& page) {
    return page.Configuration().ColumnMap().MapView().Model();
}

// Edits a cell as the grid would; QVERIFY fails the test when the model refuses the value, and
// returns only from this helper.
void SetCell(TPageFixture& page, int row, int column, const QVariant& value,
             int role = Qt::EditRole) {
    TColumnMapModel& model = Model(page);
    QVERIFY(model.setData(model.index(row, column), value, role));
}

// Display texts of one model column, top row first, for comparing whole columns at once.
QStringList Column(TPageFixture& page, int column) {
    QStringList texts;
    TColumnMapModel& model = Model(page);
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column), Qt::DisplayRole).toString();
    return texts;
}

} // namespace

class ColumnMapTest : public QObject {
    Q_OBJECT
private slots:
    // Table1 has nine columns, A to I, each included with its source name as the proposed
    // destination and NULL as the null-if text; only some rows, such as the seventh, get a
    // proposed date format. The Csv page has five model columns.
    void ANewSourceListsEveryColumnIncludedWithItsProposals() {
        TPageFixture page("TableToSelectFile", "Csv");
        page.ChooseTable("Table1");
        TColumnMapModel& model = Model(page);
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(Column(page, TColumnMapModel::colSource),
                 QStringList({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
        QCOMPARE(Column(page, TColumnMapModel::colDest), Column(page, TColumnMapModel::colSource));
        QCOMPARE(Column(page, TColumnMapModel::colNullIf), QStringList(9, "NULL"));
        for (const TColumnMapRow& row : model.Rows())
            QVERIFY(row.Include);
        QVERIFY(!model.Rows()[6].DateFormat.isEmpty());
        QVERIFY(model.Rows()[0].DateFormat.isEmpty());
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("Destination Column"));
        QCOMPARE(DateFormatChoices().first(), QString("Not A Date"));
    }

    // The Sql page has one model column more than the Csv page, six against five, for IsNumeric:
    // the first row is not numeric, the fourth is.
    void TheSqlPageShowsIsNumericFromTheFieldTypes() {
        TPageFixture page("TableToSelectFile", "Sql");
        page.ChooseTable("Table1");
        TColumnMapModel& model = Model(page);
        QCOMPARE(model.columnCount(), 6);
        QVERIFY(!model.Rows()[0].IsNumeric);
        QVERIFY(model.Rows()[3].IsNumeric);
    }

    // Select None leaves no row included, so validation fails with the recorded message; Select
    // All makes the page valid again.
    void SelectNoneThenNoIncludedRowStopsThePage() {
        TMessageRecorder recorder;
        TPageFixture page("TableToSelectFile", "Csv");
        page.ChooseTable("Table2");
        QTest::mouseClick(page.Control<QPushButton>("btnSelectNone"), Qt::LeftButton);
        QVERIFY(!page.DestinationValid());
        QCOMPARE(recorder.Messages, QStringList({"please select table fields."}));
        QTest::mouseClick(page.Control<QPushButton>("btnSelectAll"), Qt::LeftButton);
        QVERIFY(page.DestinationValid());
    }

    // Row 3's destination set to B clashes with row 1's proposed B; the message counts fields from
    // 1, so rows 3 and 1 are fields #4 and #2, and the grid moves to the later row. Unchecking row
    // 1 ends the clash, as only included rows are compared, and two empty destinations do not
    // clash.
    void TwoIncludedRowsWithOneDestinationNameStopThePageAtTheLaterRow() {
        TMessageRecorder recorder;
        TPageFixture page("TableToSelectFile", "Csv");
        page.ChooseTable("Table1");
        SetCell(page, 3, TColumnMapModel::colDest, "B");
        QVERIFY(!page.DestinationValid());
        QCOMPARE(recorder.Messages,
                 QStringList({"field #4 should not same as field #2 please change it."}));
        QCOMPARE(page.Control<QTableView>("grdFields")->currentIndex().row(), 3);
        SetCell(page, 1, TColumnMapModel::colInclude, Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(page.DestinationValid());
        SetCell(page, 0, TColumnMapModel::colDest, "");
        SetCell(page, 2, TColumnMapModel::colDest, "");
        QVERIFY(page.DestinationValid());
    }

    // With row 2 unchecked, the saved indexes skip 2 and the destinations list only the eight
    // included rows, in order.
    void SavingWritesTheIncludedRowsAndLoadingRestoresThem() {
        TPageFixture page("TableToSelectFile", "Csv");
        page.ChooseTable("Table1");
        SetCell(page, 2, TColumnMapModel::colInclude, Qt::Unchecked, Qt::CheckStateRole);
        SetCell(page, 1, TColumnMapModel::colDest, "Bee");
        SetCell(page, 3, TColumnMapModel::colNullIf, "-");
        SetCell(page, 0, TColumnMapModel::colDateFormat, "yyyy-mm-dd");
        page.Configuration().SaveAll();
        auto& source = page.Session->SourceSet().SourceOptions();
        auto& dest = page.Session->DestSet().DestOptions();
        QCOMPARE(source.SelectedColumnIndexes,
                 (std::vector<std::string>{"0", "1", "3", "4", "5", "6", "7", "8"}));
        QCOMPARE(dest.DestColumns,
                 (std::vector<std::string>{"A", "Bee", "D", "E", "F", "G", "H", "I"}));
        QCOMPARE(QString::fromStdString(dest.NullIfs.Value("D")), QString("-"));
        QCOMPARE(QString::fromStdString(dest.DateFormats.Value("A")), QString("yyyy-mm-dd"));

        // The second page is given only the indexes, destinations and null-ifs of the first, so
        // the date format is not checked after loading.
        TPageFixture again("TableToSelectFile", "Csv");
        again.ChooseTable("Table1");
        again.Session->SourceSet().SourceOptions().SelectedColumnIndexes =
            source.SelectedColumnIndexes;
        again.Session->DestSet().DestOptions().DestColumns = dest.DestColumns;
        again.Session->DestSet().DestOptions().NullIfs = dest.NullIfs;
        again.Configuration().FormMapper().LoadAll();
        QCOMPARE(Model(again).Rows()[2].Include, false);
        QCOMPARE(Model(again).Rows()[1].Dest, QString("Bee"));
        QCOMPARE(Model(again).Rows()[3].NullIf, QString("-"));
    }

    // The dialog is shown because isVisible is true only for widgets whose window is shown. With
    // map columns off, the grid and buttons are hidden and no selection is needed; with it on, the
    // grid shows and validation fails with the empty-selection message.
    void OnASetPageWithoutMapColumnsTheGridIsHiddenAndNoSelectionPasses() {
        TMessageRecorder recorder;
        TPageFixture page("TableSetToSelectFileSet", "Csv");
        page.Wizard->Dialog().show();
        QCheckBox* map = page.Control<QCheckBox>("cbMapColumns");
        QVERIFY(!map->isChecked());
        QVERIFY(!page.Control<QTableView>("grdFields")->isVisible());
        QVERIFY(!page.Control<QPushButton>("btnSelectAll")->isVisible());
        QVERIFY(page.DestinationValid());
        map->setChecked(true);
        QVERIFY(page.Control<QTableView>("grdFields")->isVisible());
        QVERIFY(!page.DestinationValid());
        QCOMPARE(recorder.Messages, QStringList({"please select table fields."}));
        // Turned off again before saving, so MapColumns is stored as false.
        map->setChecked(false);
        page.Configuration().SaveAll();
        QVERIFY(!page.Session->SourceSet().SourceOptions().MapColumns);
    }
};

static TRegisterSuite<ColumnMapTest> gRegister("ColumnMapTest");

} // namespace tabulex::test::ui

#include "ColumnMapTest.moc"
