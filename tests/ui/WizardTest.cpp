// The wizard window: step list, Back, Next, Finish and Cancel.

#include "UiTestSupport.h"
#include "ui/columnmap/FileColumnMapController.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {
// Finds a control by object name anywhere under root, so dialog buttons and step lists are reached
// the same way page controls are.
template <class T>
T* Named(QWidget* root, const char* name) {
    return FindControl<T>(root, name);
}
} // namespace

class WizardTest : public QObject {
    Q_OBJECT
private slots:
    // TableToSelectFile has two steps, with Target first. Only the current step's entry is bold,
    // the caption repeats its name, and Back is hidden on the first page.
    void TheStepsListTheCaptionsAndMarkTheCurrentOne() {
        TPageFixture page("TableToSelectFile", "Csv");
        TWizardDlg& dialog = page.Wizard->Dialog();
        auto* steps = Named<QListWidget>(&dialog, "wimg1");
        QCOMPARE(steps->count(), 2);
        QCOMPARE(steps->item(0)->text(), QString("Target"));
        QVERIFY(steps->item(0)->font().bold());
        QVERIFY(!steps->item(1)->font().bold());
        QCOMPARE(Named<QLabel>(&dialog, "lblStepCaption")->text(), QString("Target"));
        QVERIFY(Named<QPushButton>(&dialog, "btnBack")->isHidden());
    }

    // An empty data file name fails the first page's check. The wizard stays on index 0, shows
    // exactly one message and puts focus back on the field to be fixed.
    void NextStaysOnAPageThatDoesNotValidate() {
        TMessageRecorder recorder;
        TPageFixture page("TableToSelectFile", "Csv");
        TWizardDlg& dialog = page.Wizard->Dialog();
        dialog.show();
        page.Control<QLineEdit>("edtDataFile")->clear();
        QTest::mouseClick(Named<QPushButton>(&dialog, "btnNext"), Qt::LeftButton);
        QCOMPARE(dialog.CurrentIndex(), 0);
        QCOMPARE(recorder.Messages, QStringList({"Please input data file name."}));
        QCOMPARE(dialog.focusWidget(), page.Control<QLineEdit>("edtDataFile"));
    }

    void NextShowsTheSummaryAndBackReturnsToThePageBefore() {
        TPageFixture page("TableToSelectFile", "Csv");
        page.ChooseTable("Table4");
        TWizardDlg& dialog = page.Wizard->Dialog();
        dialog.show();
        // Return moves forward like Next, and the summary names the output file made from the
        // chosen table, table4.csv for Table4.
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.CurrentIndex(), 1);
        QVERIFY(page.Wizard->Summary()->toPlainText().contains("table4.csv"));
        QVERIFY(Named<QListWidget>(&dialog, "wimg1")->item(1)->font().bold());
        QVERIFY(Named<QPushButton>(&dialog, "btnFinish")->isVisible());
        QTest::mouseClick(Named<QPushButton>(&dialog, "btnBack"), Qt::LeftButton);
        QCOMPARE(dialog.CurrentIndex(), 0);
    }

    void FinishRunsTheFinishStepAndCancelClosesTheWizard() {
        TPageFixture page("TableToSelectFile", "Csv");
        page.ChooseTable("Table4");
        TWizardDlg& dialog = page.Wizard->Dialog();
        int finished = 0;
        // OnFinish refuses its first call and accepts its second. Finish therefore fails once with
        // the dialog still visible, then succeeds and closes the dialog as accepted.
        dialog.OnFinish = [&] { return ++finished > 1; };
        dialog.show();
        QVERIFY(dialog.Next());
        QVERIFY(!dialog.Finish());
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Finish());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        TPageFixture other("TableToSelectFile", "Csv");
        other.Wizard->Dialog().show();
        // A second fixture checks that Escape hides the dialog with a rejected result.
        QTest::keyClick(&other.Wizard->Dialog(), Qt::Key_Escape);
        QVERIFY(!other.Wizard->Dialog().isVisible());
        QCOMPARE(other.Wizard->Dialog().result(), int(QDialog::Rejected));
    }
};

static TRegisterSuite<WizardTest> gRegister("WizardTest");

} // namespace tabulex::test::ui

#include "WizardTest.moc"
