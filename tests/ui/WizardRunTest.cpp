// The run page: a long run on the worker leaves the window responsive, and Stop ends it
// before its next record with the earlier output file still in place.

#include "WizardSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <filesystem>

namespace tabulex::test::ui {

using namespace tabulex::ui;
namespace fs = std::filesystem;

// Tests the wizard's run page: stopping a long run, and the save question shown on Close.
class WizardRunTest : public QObject {
    Q_OBJECT
private slots:
    void StopDuringALongRunKeepsTheWindowResponsiveAndTheEarlierFile() {
        TMessageRecorder recorder;
        const fs::path dir = fs::temp_directory_path() / "tabulex-ui-tests" / "stop";
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path database = dir / "big.mdb";
        // With 100,000 rows the run is still writing when Stop arrives. The target already holds a
        // line, so the test can check that stopping leaves the earlier file untouched.
        MakeSalesDatabase(database, {{"Big", 100000}});
        const fs::path target = dir / "big.csv";
        WriteBytes(target, "earlier\r\n");

        TWizardFixture w("TableToSelectFile", "Csv", database.string());
        w.Dialog().show();
        w.Control<QComboBox>("Source", "cbbSourceTable")->setCurrentText("Big");
        w.Click("btnNext");
        w.Control<QLineEdit>("Dest", "edtDataFile")->setText(Q(target.string()));
        w.Click("btnNext");

        // While rows are written, a timer on the window's thread keeps firing; its longest
        // gap is how long the window could not handle an event.
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        // The raw gap between ticks is used, with the 5 ms interval not subtracted, so the 100 ms
        // bound below includes the timer's period.
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
        int progressWithRows = 0;
        // The runner signals from the worker; the dialog as context brings them to this thread.
        QObject::connect(&w.Runner(), &TSessionRunner::Progress, &w.Dialog(),
                         [&](const TRunProgress& p) {
                             // Stop is clicked only on the first progress report with rows done,
                             // so it lands mid-run and exactly once.
                             if (p.Done > 0 && ++progressWithRows == 1)
                                 QTest::mouseClick(FindControl<QPushButton>(&w.Dialog(), "btnStop"),
                                                   Qt::LeftButton);
                         });
        QSignalSpy finished(&w.Runner(), &TSessionRunner::Finished);
        // The ticker starts only when the run starts, so the worker's connection check is left out
        // of the gap.
        QObject::connect(&w.Runner(), &TSessionRunner::Started, &w.Dialog(), [&] {
            sinceTick.start();
            ticker.start();
        });
        QSignalSpy started(&w.Runner(), &TSessionRunner::Started);
        w.Click("btnNext");
        // The run starts once the worker has checked the connection.
        QVERIFY(started.count() > 0 || started.wait(60000));
        QVERIFY(w.Runner().Running());
        QVERIFY(!FindControl<QPushButton>(&w.Dialog(), "btnClose")->isEnabled());
        QVERIFY(FindControl<QPushButton>(&w.Dialog(), "btnStop")->isEnabled());
        QVERIFY(finished.wait(120000));
        ticker.stop();

        qInfo("longest gap between window events while rows were written: %lld ms",
              static_cast<long long>(longestGap));
        QVERIFY(progressWithRows >= 1);
        QVERIFY2(longestGap < 100, QByteArray::number(longestGap));
        // The second argument of Finished is true for this stopped run.
        QCOMPARE(finished.first().at(1).toBool(), true);
        QCOMPARE(w.Control<QLabel>("Convert", "lblNotify")->text(), QString("Stopped"));
        const QString output = w.Control<QPlainTextEdit>("Convert", "memOutput")->toPlainText();
        QVERIFY2(output.split('\n').contains("Stopped"), qPrintable(output));
        // A full-run record count would mean Stop came too late.
        QVERIFY(!output.contains("Total Convert Records: 100000"));
        // The output file still holds only the earlier line, and no backup copy remains.
        QCOMPARE(ReadBytes(target), std::string("earlier\r\n"));
        QVERIFY(!fs::exists(dir / "big.csv.bak"));
        QCOMPARE(w.Dialog().windowTitle(), QString("TabulexConvert Stop"));
        QVERIFY(FindControl<QPushButton>(&w.Dialog(), "btnClose")->isEnabled());
        QVERIFY(!FindControl<QPushButton>(&w.Dialog(), "btnStop")->isEnabled());
        QVERIFY(recorder.Messages.isEmpty());
    }

    void CloseOffersToSaveAChangedSessionAndSavesItOnYes() {
        TMessageRecorder recorder;
        const fs::path dir = fs::temp_directory_path() / "tabulex-ui-tests" / "close";
        fs::remove_all(dir);
        fs::create_directories(dir);
        QStringList questions;
        // Records each confirmation text and answers yes, so Close goes on to save.
        TUiMessages::SetConfirm([&](QWidget*, const QString& text) {
            questions << text;
            return true;
        });
        TWizardFixture w("TableToSelectFile", "Csv");
        w.Dialog().show();
        w.Control<QComboBox>("Source", "cbbSourceTable")->setCurrentText("Table1");
        w.Click("btnNext");
        w.Control<QLineEdit>("Dest", "edtDataFile")->setText(Q((dir / "t.csv").string()));
        w.Click("btnNext");
        QSignalSpy finished(&w.Runner(), &TSessionRunner::Finished);
        w.Click("btnNext");
        QVERIFY(finished.count() > 0 || finished.wait(60000));
        // The saved session is expected under this name with .uld added.
        TFileAnswer answer((dir / "asked").string());
        w.ClickOn("Convert", "btnClose");
        QCOMPARE(questions.size(), 1);
        QVERIFY(questions.first().startsWith("Save changed session now?\nFrom : "));
        QVERIFY(!w.Dialog().isVisible());
        QVERIFY(fs::exists(dir / "asked.uld"));
        QVERIFY(recorder.Messages.isEmpty());
    }
};

// Registers the suite under this name when the program starts.
static TRegisterSuite<WizardRunTest> gRegister("WizardRunTest");

} // namespace tabulex::test::ui

#include "WizardRunTest.moc"
