// The destination pages of every format, driven as a user would: type, pick, tick.

#include "ui/dest/DestPages.h"

#include "UiTestSupport.h"
#include "platform/Folders.h"
#include "platform/SettingsStore.h"
#include "ui/dest/DestFileController.h"
#include "ui/dest/FileDestController.h"
#include "ui/dest/excel/ExcelExportController.h"
#include "ui/dest/txt/TxtExportController.h"
#include "workbook/Workbook.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"
#include "writer/json/JsonExportOptions.h"
#include "writer/sql/SqlExportOptions.h"
#include "writer/txt/TxtExportOptions.h"
#include "writer/xml/XmlExportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <filesystem>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {

// Passed as the first argument of TPageFixture: kOneTable yields the single-file pages
// (edtDataFile, T1ItemDestSetController), and kAllTables yields the folder pages (edtDataFolder,
// TNItemDestSetOptions), as the data rows below show.
constexpr const char* kOneTable = "TableToSelectFile";
constexpr const char* kAllTables = "TableSetToSelectFileSet";

// Collects the item texts in index order, so a test can compare the whole list, order included,
// against a QStringList; an empty box gives an empty list.
QStringList Items(QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Reaches the session's destination options, where a test reads back what SaveAll or a live view
// change wrote.
TFileDestOptions& FileDest(TPageFixture& page) {
    return page.Session->DestSet().DestOptions();
}

// The static_cast does no check, so T must be the options class of the format the fixture was
// built with, e.g. TTxtExportOptions for "Csv" and TSqlExportOptions for "Sql".
template <class T>
T& Export(TPageFixture& page) {
    return static_cast<T&>(FileDest(page).ExportOptions());
}

// The cast to the single-item controller holds only for kOneTable fixtures, which are the only
// ones that use it here.
T1ItemDestSetController& DestSet(TPageFixture& page) {
    return static_cast<T1ItemDestSetController&>(
        page.Configuration().Controller(TConvertSessionViewConfiguration::DestSet));
}

// Follows the controller chain down to the file view whose DefaultExt and Filter the format tests
// compare.
TDestFileView& FileView(TPageFixture& page) {
    return DestSet(page).FileDest().FileController().FileView();
}

// Upper bound, 60 seconds, for waiting on the SheetsListed signal of the background sheet read.
constexpr int kWaitMs = 60'000;

// Selects an item by its exact text. When no item matches, QVERIFY2 records the failure with the
// missing text as its message and returns from this helper, leaving the selection unchanged.
void Pick(QComboBox* box, const QString& text) {
    int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
}

// Clears the edit, then types key by key, so textChanged fires once per character as it would for
// a user; the sheet-listing test depends on these many small changes.
void Retype(QLineEdit* edit, const QString& text) {
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Gives each test a fresh, empty directory under the system temp folder. Leftovers from an earlier
// run are removed first, so the existence checks always start from nothing.
std::filesystem::path Scratch(const char* name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "tabulex-ui-tests" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace

class DestPagesTest : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the format, whether the page is the folder kind, the expected form objectName
    // and the control names that form must contain.
    void EveryPageCarriesTheNamedControlsOfItsFormat_data() {
        QTest::addColumn<QString>("destType");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("controls");
        // Every page carries the column map grid and its two selection buttons; file pages put
        // edtDataFile and cbbEncoding in front of them, and folder pages add edtDataFolder and
        // cbMapColumns.
        const QStringList map{"grdFields", "btnSelectAll", "btnSelectNone"};
        const QStringList file = QStringList{"edtDataFile", "cbbEncoding"} + map;
        const QStringList folder =
            QStringList{"edtDataFolder", "cbbEncoding", "cbMapColumns"} + map;
        // The delimiter and quote controls shared by the Txt, Csv and folder text pages.
        const QStringList txt{"cbbDelimiter",   "btnDelimiterCustom", "cbbQuote",
                              "btnQuoteCustom", "chkHeader",          "chkReplaceCRLF"};
        QTest::newRow("Txt") << "Txt" << false << "TSaveTxtDlg" << file + txt;
        QTest::newRow("Csv") << "Csv" << false << "TSaveTxtDlg" << file + txt;
        QTest::newRow("Excel") << "Excel" << false << "TSaveExcelDlg"
                               << file + QStringList{"chkNewFile", "cbbSheetName", "btnNewSheet",
                                                     "edtRecordsPerSheet"};
        QTest::newRow("Xml") << "Xml" << false << "TSaveXmlDlg"
                             << file +
                                    QStringList{"edtRootName", "edtRecordName", "cbbFieldNodeType"};
        QTest::newRow("Json") << "Json" << false << "TSaveJsonDlg"
                              << file + QStringList{"cbbJsonFormat", "edtArrayName"};
        QTest::newRow("Html") << "Html" << false << "TSaveHtmlDlg" << file;
        QTest::newRow("Sql") << "Sql" << false << "TSaveSqlDlg"
                             << file + QStringList{"cbbDBType", "edtTable", "cbbMode",
                                                   "lblUpdateKey", "edtUpdateKey"};
        // The folder text page is reached through the Tsv format; it carries the same delimiter
        // controls as the file pages.
        QTest::newRow("TxtSet") << "Tsv" << true << "TSaveTxtSetDlg" << folder + txt;
        // Unlike the other folder pages, the Excel folder page has no cbbEncoding and uses the
        // rgFileType group in its place.
        QTest::newRow("ExcelSet") << "Excel" << true << "TSaveExcelSetDlg"
                                  << QStringList{"edtDataFolder", "rgFileType",
                                                 "edtRecordsPerSheet", "cbMapColumns"} +
                                         map;
        QTest::newRow("XmlSet") << "Xml" << true << "TSaveXmlSetDlg"
                                << folder + QStringList{"cbbFieldNodeType"};
        QTest::newRow("JsonSet") << "Json" << true << "TSaveJsonSetDlg"
                                 << folder + QStringList{"cbbJsonFormat"};
        // Html has no options of its own, so its folder page is the generic TSaveFileSetDlg
        // carrying only the shared folder controls.
        QTest::newRow("HtmlSet") << "Html" << true << "TSaveFileSetDlg" << folder;
        QTest::newRow("SqlSet") << "Sql" << true << "TSaveSqlSetDlg"
                                << folder + QStringList{"cbbDBType"};
    }
    void EveryPageCarriesTheNamedControlsOfItsFormat() {
        QFETCH(QString, destType);
        QFETCH(bool, folder);
        QFETCH(QString, form);
        QFETCH(QStringList, controls);
        // A folder row builds the all-tables fixture, and a file row builds the one-table fixture.
        TPageFixture page(folder ? kAllTables : kOneTable, destType.toStdString());
        QCOMPARE(page.Wizard->DestPage()->objectName(), form);
        for (const QString& name : controls)
            QVERIFY2(page.Wizard->DestPage()->findChild<QWidget*>(name), qPrintable(name));
        // The column map marks numeric columns for the formats that write numbers bare.
        QCOMPARE(page.Wizard->DestPage()->property("withIsNumeric").toBool(),
                 folder || destType == "Json" || destType == "Sql");
        // Folder Xml and Sql pages must not carry the controls that only make sense for a single
        // output, such as a root name, a table name or a write mode.
        if (folder && (destType == "Xml" || destType == "Sql")) {
            for (const char* absent : {"edtRootName", "edtTable", "cbbMode"})
                QVERIFY(!page.Wizard->DestPage()->findChild<QWidget*>(absent));
        }
    }

    // Rows pair each text format with the delimiter text its combo shows, the default extension
    // and the file-dialog filter string.
    void TheFormatSetsDelimiterExtensionAndFilter_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("filter");
        QTest::newRow("Txt") << "Txt"
                             << "|"
                             << "txt"
                             << "Text file (*.txt)|*.txt";
        QTest::newRow("Csv") << "Csv"
                             << ","
                             << "csv"
                             << "CSV file (*.csv)|*.csv";
        QTest::newRow("Tsv") << "Tsv"
                             << "TAB"
                             << "tsv"
                             << "TSV file (*.tsv)|*.tsv";
    }
    void TheFormatSetsDelimiterExtensionAndFilter() {
        QFETCH(QString, format);
        QFETCH(QString, delimiter);
        QFETCH(QString, ext);
        QFETCH(QString, filter);
        // Blanks the remembered delimiter first, because a Txt page offers the last one used (see
        // the next test), and that would hide the format's own default.
        TSettingsStore::Instance().WriteString(kAppKeyPath, "Delimiter", "");
        TPageFixture page(kOneTable, format.toStdString());
        QCOMPARE(page.Control<QComboBox>("cbbDelimiter")->currentText(), delimiter);
        QCOMPARE(QString::fromStdString(FileView(page).DefaultExt()), ext);
        QCOMPARE(QString::fromStdString(FileView(page).Filter()), filter);
        // With nothing chosen yet, the file name defaults to query.<ext> in the documents folder,
        // e.g. query.csv for the Csv row.
        QCOMPARE(
            page.Control<QLineEdit>("edtDataFile")->text(),
            QString::fromStdString((DocumentsFolder() / ("query." + ext.toStdString())).string()));
        // A new text page starts with the ANSI encoding.
        QCOMPARE(page.Control<QComboBox>("cbbEncoding")->currentText(), QString("ANSI"));
    }

    void SwitchingTheTxtPageToCsvChangesDelimiterAndFilter() {
        TPageFixture page(kOneTable, "Txt");
        auto& set = static_cast<T1ItemDestSetController&>(
            page.Configuration().Controller(TConvertSessionViewConfiguration::DestSet));
        auto& txt = static_cast<TTxtExportController&>(set.FileDest().ExportController());
        Retype(page.Control<QLineEdit>("edtDataFile"), "/tmp/out/orders.txt");
        // Switches the format on the view directly, without going through a control.
        txt.TxtView().SetFormat("Csv");
        QCOMPARE(page.Control<QComboBox>("cbbDelimiter")->currentText(), QString(","));
        QCOMPARE(QString::fromStdString(FileView(page).Filter()),
                 QString("CSV file (*.csv)|*.csv"));
        // The switch swaps only the extension and keeps the folder and base name: orders.txt
        // becomes orders.csv.
        QCOMPARE(page.Control<QLineEdit>("edtDataFile")->text(), QString("/tmp/out/orders.csv"));
    }

    void TheLastDelimiterIsOfferedOnlyOnTheTxtKindAndTheLastQuoteOnEvery() {
        {
            // Inside this scope the user types a delimiter and a quote; once the page is gone the
            // delimiter is read back from the settings store.
            TPageFixture page(kOneTable, "Txt");
            page.Control<QComboBox>("cbbDelimiter")->setEditText(";");
            page.Control<QComboBox>("cbbQuote")->setEditText("\"");
        }
        TSettingsStore& store = TSettingsStore::Instance();
        QCOMPARE(QString::fromStdString(store.ReadString(kAppKeyPath, "Delimiter")), QString(";"));
        // A new Txt page offers the remembered delimiter and quote.
        TPageFixture txt(kOneTable, "Txt");
        QCOMPARE(txt.Control<QComboBox>("cbbDelimiter")->currentText(), QString(";"));
        QCOMPARE(txt.Control<QComboBox>("cbbQuote")->currentText(), QString("\""));
        // A Csv page keeps its own comma delimiter but still offers the remembered quote.
        TPageFixture csv(kOneTable, "Csv");
        QCOMPARE(csv.Control<QComboBox>("cbbDelimiter")->currentText(), QString(","));
        QCOMPARE(csv.Control<QComboBox>("cbbQuote")->currentText(), QString("\""));
    }

    void ACustomDelimiterIsAskedForAddedAndSelected() {
        // The recorder answers the next prompt with "~" and records the question it was asked.
        TMessageRecorder recorder;
        recorder.Answers = {"~"};
        TPageFixture page(kOneTable, "Csv");
        QTest::mouseClick(page.Control<QToolButton>("btnDelimiterCustom"), Qt::LeftButton);
        // Exactly one prompt is asked per click, and the recorder logs it as this single string.
        QCOMPARE(recorder.Questions, QStringList({"Custom Delimiter/Delimiter"}));
        QComboBox* box = page.Control<QComboBox>("cbbDelimiter");
        QCOMPARE(box->currentText(), QString("~"));
        // The custom value is added to the item list as well as shown, so it stays pickable.
        QVERIFY(Items(box).contains("~"));
        page.Configuration().SaveAll();
        // After SaveAll, the custom value reaches the export options unchanged.
        QCOMPARE(QString::fromStdString(Export<TTxtExportOptions>(page).DestDelimiter),
                 QString("~"));
    }

    // Sets every user-facing control, saves, then checks each option field plus the defaults the
    // page never touched.
    void TheTxtPageWritesWhatTheUserChose() {
        TPageFixture page(kOneTable, "Csv");
        Retype(page.Control<QLineEdit>("edtDataFile"), "/tmp/x/orders.csv");
        Pick(page.Control<QComboBox>("cbbEncoding"), "UTF-8 + BOM");
        Pick(page.Control<QComboBox>("cbbQuote"), "\"");
        page.Control<QCheckBox>("chkHeader")->setChecked(true);
        page.Control<QCheckBox>("chkReplaceCRLF")->setChecked(false);
        page.Configuration().SaveAll();
        auto& txt = Export<TTxtExportOptions>(page);
        QCOMPARE(QString::fromStdString(FileDest(page).FileOptions().FileName),
                 QString("/tmp/x/orders.csv"));
        QCOMPARE(QString::fromStdString(FileDest(page).FileOptions().Encoding),
                 QString("UTF-8 + BOM"));
        QCOMPARE(QString::fromStdString(txt.DestDelimiter), QString(","));
        QCOMPARE(QString::fromStdString(txt.DestQuotedBy), QString("\""));
        // The header and CRLF boxes map one to one onto DestHeader and DestReplaceCRLF.
        QVERIFY(txt.DestHeader);
        QVERIFY(!txt.DestReplaceCRLF);
        // Neither of these fields has a control on the page; the Csv page saves quoted numbers and
        // no trailing delimiter.
        QVERIFY(txt.DestQuotedNumber);
        QVERIFY(!txt.DestTrailing);
        // FileType is saved as the lower-case extension of the format, not the format's name.
        QCOMPARE(QString::fromStdString(txt.FileType), QString("csv"));
    }

    void TheFileBoxRejectsAnEmptyNameAndOneThatCannotBeCreated() {
        TMessageRecorder recorder;
        TPageFixture page(kOneTable, "Csv");
        QLineEdit* file = page.Control<QLineEdit>("edtDataFile");
        file->clear();
        // An empty name fails first and yields the first message.
        QVERIFY(!page.DestinationValid());
        Retype(file, "/nonexistent-folder/out.csv");
        // A name in a folder that does not exist fails with the system error text quoted in the
        // message.
        QVERIFY(!page.DestinationValid());
        QCOMPARE(recorder.Messages,
                 QStringList({"Please input data file name.",
                              "Can not create data file \"/nonexistent-folder/out.csv\" : No such "
                              "file or directory"}));
        // The check probes whether the file can be created, but must not leave the missing folder
        // behind.
        QVERIFY(!std::filesystem::exists("/nonexistent-folder"));
    }

    void AChosenSourceNamesTheFileAndTicksTheHeader() {
        TPageFixture page(kOneTable, "Csv");
        Retype(page.Control<QLineEdit>("edtDataFile"), "/tmp/exports/old.csv");
        // Choosing a source replaces the base name with the table name in lower case and keeps the
        // folder and extension: old.csv becomes table1.csv.
        page.ChooseTable("Table1");
        QCOMPARE(page.Control<QLineEdit>("edtDataFile")->text(),
                 QString("/tmp/exports/table1.csv"));
        QVERIFY(page.Control<QCheckBox>("chkHeader")->isChecked());
    }

    void ExcelRowsPerSheetStayWithinTheLimitOfTheWorkbookKind() {
        TMessageRecorder recorder;
        TPageFixture page(kOneTable, "Excel");
        QSpinBox* rows = page.Control<QSpinBox>("edtRecordsPerSheet");
        // With the default .csv name the limit is the xls one, 65536 rows per sheet.
        QCOMPARE(rows->value(), 65536);
        rows->setValue(70000);
        // A value over the limit is clamped back to 65536 and produces one message.
        QCOMPARE(rows->value(), 65536);
        QCOMPARE(recorder.Messages, QStringList({"xls file sheet max records 65536."}));
        Retype(page.Control<QLineEdit>("edtDataFile"), "/tmp/book.xlsx");
        // An .xlsx name raises both the value and the limit to 1048576, so 70000 is then accepted
        // and no second message follows.
        QCOMPARE(rows->value(), 1048576);
        rows->setValue(70000);
        QCOMPARE(rows->value(), 70000);
        QCOMPARE(recorder.Messages.size(), 1);
        // chkNewFile stays disabled while no workbook with sheets has been read, and the encoding
        // combo is hidden because Excel pages do not use it.
        QVERIFY(!page.Control<QCheckBox>("chkNewFile")->isEnabled());
        QVERIFY(page.Control<QComboBox>("cbbEncoding")->isHidden());
    }

    void ExcelSheetsComeFromTheSourceOrANewSheetAndMustNotBeEmpty() {
        TMessageRecorder recorder;
        recorder.Answers = {"Totals"};
        std::filesystem::path dir = Scratch("excel");
        TPageFixture page(kOneTable, "Excel");
        Retype(page.Control<QLineEdit>("edtDataFile"),
               QString::fromStdString((dir / "b.xls").string()));
        // With an .xls name in a fresh folder, the sheet combo follows the chosen source's name.
        page.ChooseTable("Table2");
        QComboBox* sheet = page.Control<QComboBox>("cbbSheetName");
        QCOMPARE(sheet->currentText(), QString("Table2"));
        // The new-sheet button prompts for a name, and the recorder answers "Totals".
        QTest::mouseClick(page.Control<QPushButton>("btnNewSheet"), Qt::LeftButton);
        QCOMPARE(sheet->currentText(), QString("Totals"));
        page.Configuration().SaveAll();
        auto& excel = Export<TExcelExportOptions>(page);
        QCOMPARE(QString::fromStdString(excel.SheetName), QString("Totals"));
        // With a fresh sheet name the save type is Replace, and the .xls name keeps the limit at
        // 65536.
        QCOMPARE(QString::fromStdString(excel.SaveType), QString("Replace"));
        QCOMPARE(excel.RecordLimit, 65536);
        sheet->clear();
        // An empty sheet name makes the page invalid, with its own message.
        sheet->setEditText("");
        QVERIFY(!page.DestinationValid());
        QCOMPARE(recorder.Messages.last(), QString("choice or input sheet name"));
    }

    void ExcelSheetsOfAnExistingWorkbookAreReadOffTheWindowThreadOnceTheNameRests() {
        TMessageRecorder recorder;
        std::filesystem::path dir = Scratch("excel-sheets");
        const std::filesystem::path book = dir / "book.xlsx";
        {
            // Writes a real workbook with two named sheets, each holding one cell, so the page has
            // existing sheets to list.
            TWorkbook workbook;
            workbook.SetFileName(book);
            for (const char* name : {"North", "South"}) {
                const int index = workbook.InsertSheet(workbook.SheetCount());
                workbook.SetSheetName(index, name);
                workbook.SetCellString(index, 0, 0, "Region");
            }
            workbook.Write();
        }
        TPageFixture page(kOneTable, "Excel");
        auto& view =
            static_cast<TExcelExportView&>(*DestSet(page).FileDest().ExportController().View());
        QComboBox* sheet = page.Control<QComboBox>("cbbSheetName");
        QCheckBox* replace = page.Control<QCheckBox>("chkNewFile");
        // Counts each finished background read of the workbook's sheets.
        QSignalSpy listed(&view, &TExcelExportView::SheetsListed);
        // Every keystroke of the name returns at once, reading nothing: one read follows
        // once the name rests, for the name as it is then.
        Retype(page.Control<QLineEdit>("edtDataFile"), QString::fromStdString(book.string()));
        // Right after typing, a read is pending, the list is still empty and the replace box stays
        // disabled until the answer arrives.
        QVERIFY(view.ListingSheets());
        QCOMPARE(sheet->count(), 0);
        QVERIFY(!replace->isEnabled());
        QVERIFY(listed.wait(kWaitMs));
        // The extra half second would catch a second, late read; exactly one proves the keystrokes
        // were folded into a single read.
        QTest::qWait(500);
        QCOMPARE(listed.count(), 1);
        QVERIFY(!view.ListingSheets());
        // The list holds the workbook's sheets in file order.
        QCOMPARE(Items(sheet), QStringList({"North", "South"}));
        QVERIFY(replace->isEnabled());
        // The options follow what the page shows once the answer is in.
        replace->setChecked(true);
        // No SaveAll here: the first listed sheet and the ticked box are already in the options.
        QCOMPARE(Export<TExcelExportOptions>(page).SheetName, std::string("North"));
        QVERIFY(Export<TExcelExportOptions>(page).ReplaceExistFile);
        // A name typed before the answer arrives drops it: the list is of the last name.
        Retype(page.Control<QLineEdit>("edtDataFile"),
               QString::fromStdString((dir / "new.xlsx").string()));
        // new.xlsx does not exist, so the read for it ends with an empty list, a disabled replace
        // box and no message.
        QVERIFY(listed.wait(kWaitMs));
        QCOMPARE(sheet->count(), 0);
        QVERIFY(!replace->isEnabled());
        QVERIFY(recorder.Messages.isEmpty());
    }

    void ExcelFolderFileTypeSetsRowsPerSheet() {
        TPageFixture page(kAllTables, "Excel");
        // Picking the xlsx file type sets the rows-per-sheet value to the xlsx limit, 1048576.
        page.Control<QRadioButton>("rbXlsx")->setChecked(true);
        QCOMPARE(page.Control<QSpinBox>("edtRecordsPerSheet")->value(), 1048576);
        page.Configuration().SaveAll();
        // Folder pages keep their settings on the container of the multi-item destination set, not
        // on a single file destination.
        auto& set = static_cast<TNItemDestSetOptions&>(page.Session->DestSet());
        auto& folder = static_cast<TExcelFolderContainOptions&>(set.Container());
        QCOMPARE(QString::fromStdString(folder.FileType), QString("Xlsx (Excel 2007)"));
        QCOMPARE(folder.RecordLimit, 1048576);
        // The default destination folder is export_tables inside the documents folder.
        QCOMPARE(QString::fromStdString(folder.DestFolder),
                 QString::fromStdString((DocumentsFolder() / "export_tables").string()));
        // After SaveAll, that folder exists on disk.
        QVERIFY(std::filesystem::is_directory(DocumentsFolder() / "export_tables"));
    }

    void AFolderPageRejectsAnEmptyOrMissingFolder() {
        TMessageRecorder recorder;
        TPageFixture page(kAllTables, "Csv");
        QLineEdit* folder = page.Control<QLineEdit>("edtDataFolder");
        folder->clear();
        QVERIFY(!page.DestinationValid());
        Retype(folder, "/nonexistent-folder");
        QVERIFY(!page.DestinationValid());
        // One message per failure: an empty folder first, then a path that does not exist.
        QCOMPARE(recorder.Messages, QStringList({"Please choice data file folder.",
                                                 "Directory \"/nonexistent-folder\" not exists."}));
        // After a failed check, focus returns to the folder edit so the user can correct it.
        QCOMPARE(page.Wizard->Dialog().focusWidget(), folder);
    }

    void XmlNamesFollowTheSourceAndAreChecked() {
        TMessageRecorder recorder;
        TPageFixture page(kOneTable, "Xml");
        page.ChooseTable("Table1");
        // The root name is the table name plus "s" and the record name is the table name: Table1
        // gives Table1s and Table1.
        QCOMPARE(page.Control<QLineEdit>("edtRootName")->text(), QString("Table1s"));
        QCOMPARE(page.Control<QLineEdit>("edtRecordName")->text(), QString("Table1"));
        Pick(page.Control<QComboBox>("cbbFieldNodeType"), "Attribute");
        page.Configuration().SaveAll();
        QCOMPARE(QString::fromStdString(Export<TXmlExportOptions>(page).FieldNodeType),
                 QString("Attribute"));
        page.Control<QLineEdit>("edtRecordName")->clear();
        // Each failed check adds one message, in the order the fields were emptied: the record
        // name, then the root name.
        QVERIFY(!page.DestinationValid());
        page.Control<QLineEdit>("edtRootName")->clear();
        QVERIFY(!page.DestinationValid());
        QCOMPARE(recorder.Messages, QStringList({"Input Record Name", "Input Root Name"}));
    }

    void AnUnknownXmlNodeTypeIsReportedOnLoad() {
        TMessageRecorder recorder;
        TPageFixture page(kOneTable, "Xml");
        // Puts a node type the combo does not offer straight into the options, as a session file
        // could.
        Export<TXmlExportOptions>(page).FieldNodeType = "Text";
        // Loading the options into the page reports the value it cannot show instead of silently
        // picking another.
        page.Configuration().FormMapper().LoadAll();
        QCOMPARE(recorder.Messages, QStringList({"Can not set Node Type to \"Text\"."}));
    }

    void TheJsonArrayNameShowsOnlyForArrayWithName() {
        TPageFixture page(kOneTable, "Json");
        // The dialog must be shown, since isVisible is false for any widget whose window is
        // hidden.
        page.Wizard->Dialog().show();
        QLineEdit* name = page.Control<QLineEdit>("edtArrayName");
        QVERIFY(name->isVisible());
        page.ChooseTable("Table3");
        QCOMPARE(name->text(), QString("Table3"));
        // JSON Lines has no enclosing array, so the array-name edit is hidden.
        Pick(page.Control<QComboBox>("cbbJsonFormat"), "JSON Lines");
        QVERIFY(!name->isVisible());
        page.Configuration().SaveAll();
        QCOMPARE(QString::fromStdString(Export<TJsonExportOptions>(page).JsonFormat),
                 QString("JSON Lines"));
        // The hidden array name is still saved with the value it last held.
        QCOMPARE(QString::fromStdString(Export<TJsonExportOptions>(page).ArrayName),
                 QString("Table3"));
        TPageFixture set(kAllTables, "Json");
        set.Wizard->Dialog().show();
        // A folder Json page never shows the array name.
        QVERIFY(!set.Control<QLineEdit>("edtArrayName")->isVisible());
    }

    void AccessAndDbfHaveNoUpsertAndMySqlBringsItBackAtTheEnd() {
        TPageFixture page(kOneTable, "Sql");
        page.Wizard->Dialog().show();
        QComboBox* type = page.Control<QComboBox>("cbbDBType");
        QComboBox* mode = page.Control<QComboBox>("cbbMode");
        // The database types are listed alphabetically.
        QCOMPARE(Items(type), QStringList({"Access", "DB2", "DBF", "MySQL", "Oracle", "PostgreSQL",
                                           "SQL Server", "SQLite"}));
        Pick(type, "Access");
        // Access offers no Upsert mode.
        QCOMPARE(Items(mode), QStringList({"Insert", "Update"}));
        Pick(mode, "Update");
        // An update needs its key whatever the target.
        QVERIFY(page.Control<QLineEdit>("edtUpdateKey")->isVisible());
        Pick(type, "MySQL");
        // MySQL adds Upsert back as the last mode, after Insert and Update.
        QCOMPARE(Items(mode), QStringList({"Insert", "Update", "Upsert"}));
        QVERIFY(page.Control<QLineEdit>("edtUpdateKey")->isVisible());
        QVERIFY(page.Control<QLabel>("lblUpdateKey")->isVisible());
        Pick(mode, "Insert");
        // Only the Insert mode hides the update key.
        QVERIFY(!page.Control<QLineEdit>("edtUpdateKey")->isVisible());
    }

    void TheSqlPageChecksTypeTableAndKeyInOrder() {
        TMessageRecorder recorder;
        TPageFixture page(kOneTable, "Sql");
        page.ChooseTable("Table1");
        QCOMPARE(page.Control<QLineEdit>("edtTable")->text(), QString("Table1"));
        // Choosing a source fills the table name, but the page is still invalid because no
        // database type has been picked.
        QVERIFY(!page.DestinationValid());
        Pick(page.Control<QComboBox>("cbbDBType"), "PostgreSQL");
        page.Control<QLineEdit>("edtTable")->clear();
        QVERIFY(!page.DestinationValid());
        Retype(page.Control<QLineEdit>("edtTable"), "orders");
        Pick(page.Control<QComboBox>("cbbMode"), "Upsert");
        // Upsert needs an update key; the key must also name one of the selected destination
        // columns, which rejects "Z" and accepts "A".
        QVERIFY(!page.DestinationValid());
        Retype(page.Control<QLineEdit>("edtUpdateKey"), "Z");
        QVERIFY(!page.DestinationValid());
        Retype(page.Control<QLineEdit>("edtUpdateKey"), "A");
        QVERIFY(page.DestinationValid());
        // One message per failed check, in the order type, table, key presence, key membership;
        // the final passing check adds none.
        QCOMPARE(recorder.Messages,
                 QStringList({"Choice DB Type", "Input Table Name", "Input Update Key",
                              "The update key Must in selected Destination Columns"}));
        page.Configuration().SaveAll();
        auto& sql = Export<TSqlExportOptions>(page);
        QCOMPARE(QString::fromStdString(sql.DestDBType), QString("PostgreSQL"));
        QCOMPARE(QString::fromStdString(sql.DestTable), QString("orders"));
        QCOMPARE(QString::fromStdString(sql.DestMode), QString("Upsert"));
        QCOMPARE(QString::fromStdString(sql.DestUpdateKey), QString("A"));
    }

    void AnAccessOrDbfUpdateTakesItsKeyAndKeepsALoadedOne() {
        // Each target gets its own recorder and fixture, so the message list is checked per
        // target.
        for (const char* target : {"Access", "DBF"}) {
            TMessageRecorder recorder;
            TPageFixture page(kOneTable, "Sql");
            page.ChooseTable("Table1");
            Pick(page.Control<QComboBox>("cbbDBType"), target);
            Pick(page.Control<QComboBox>("cbbMode"), "Update");
            QVERIFY(!page.DestinationValid());
            Retype(page.Control<QLineEdit>("edtUpdateKey"), "A");
            QVERIFY(page.DestinationValid());
            QCOMPARE(recorder.Messages, QStringList({"Input Update Key"}));
            page.Configuration().SaveAll();
            auto& sql = Export<TSqlExportOptions>(page);
            QCOMPARE(QString::fromStdString(sql.DestUpdateKey), QString("A"));
            // A key read from a session file is shown and saved again, not dropped.
            sql.DestUpdateKey = "B";
            page.Configuration().FormMapper().LoadAll();
            QCOMPARE(page.Control<QLineEdit>("edtUpdateKey")->text(), QString("B"));
            page.Configuration().SaveAll();
            QCOMPARE(QString::fromStdString(sql.DestUpdateKey), QString("B"));
        }
    }
};

// Registers the suite under its name with the test runner.
static TRegisterSuite<DestPagesTest> gRegister("DestPagesTest");

} // namespace tabulex::test::ui

#include "DestPagesTest.moc"
