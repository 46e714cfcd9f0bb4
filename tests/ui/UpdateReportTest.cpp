// The update notice against a local HTTPS server, and the error report's content.

#include "HttpsTestServer.h"
#include "UiTestSupport.h"
#include "log/ExceptionStat.h"
#include "log/Log.h"
#include "platform/SettingsStore.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/framework/Controls.h"
#include "ui/framework/Https.h"
#include "ui/report/ErrorReporting.h"
#include "ui/update/NotifyUpdateDlg.h"
#include "ui/update/VersionRequest.h"
#include "update/UpdateNotice.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {

// The Update subkey under the application's settings path, where CheckAddress is kept.
const std::string kUpdateKey = std::string(kAppKeyPath) + "\\Update";

//! The open update dialog, or null.
TNotifyUpdateDlg* UpdateDialog() {
    // Only a visible dialog counts, so update dialogs left hidden by earlier cases are skipped.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<TNotifyUpdateDlg*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

QString Header(TNotifyUpdateDlg* dialog) {
    return dialog->findChild<QLabel*>("lblHeader")->text();
}

//! Keeps the warnings logged meanwhile.
struct TLogCapture {
    // The appender is added on construction and removed on destruction, so warnings are captured
    // only while the object lives. Lines keeps entries at Warn level.
    TLogCapture() { TLog::GetLogger().AddAppender(&Lines); }
    ~TLogCapture() { TLog::GetLogger().RemoveAppender(&Lines); }
    TMemoryLogAppender Lines{0, TLogLevel::Warn};
};

} // namespace

class UpdateReportTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function. It removes the stored check date and the do-not-remind flag,
    // blanks the address, drops extra CA certificates and restores the 10 s timeout, so every test
    // starts from the same settings.
    void init() {
        TSettingsStore& store = TSettingsStore::Instance();
        for (const char* name : {"NotNotifyUpdate", "CheckUpdateDate"})
            store.DeleteValue(kAppKeyPath, name);
        store.WriteString(kUpdateKey, "CheckAddress", "");
        SetExtraCaCertificates({});
        TVersionRequest::SetTimeout(10000);
    }

    // Each case sets the server's status, body and silence, and whether its certificate is
    // trusted. It then expects a value from Finished and whether a warning was logged. In the
    // worked cases, "7.2\r\n" comes back as "7.2"; a 404 gives an empty string with a warning; an
    // HTML body passes through unchanged with no warning; and a 10000-byte body, an untrusted
    // certificate or a timeout fall back to the current "0.1" with a warning.
    void TheRequestFallsBackQuietlyOnEveryFailure() {
        THttpsTestServer server;
        if (!server.Ready())
            QSKIP("no openssl to make the test server's certificate");
        const QString current = "0.1";
        struct TCase {
            const char* Name;
            int Status;
            QByteArray Body;
            bool Trusted, Silent;
            QString Latest;
            bool Logged;
        } cases[] = {
            {"newer", 200, "7.2\r\n", true, false, "7.2", false},
            {"equal", 200, "0.1", true, false, "0.1", false},
            {"not found", 404, "7.2", true, false, "", true},
            {"malformed", 200, "<html>7.2</html>", true, false, "<html>7.2</html>", false},
            {"oversize", 200, QByteArray(10000, '7'), true, false, current, true},
            {"bad certificate", 200, "7.2", false, false, current, true},
            {"timeout", 200, "7.2", true, true, current, true},
        };
        for (const TCase& c : cases) {
            server.Status = c.Status;
            server.Body = c.Body;
            server.Silent = c.Silent;
            SetExtraCaCertificates(c.Trusted ? QList<QSslCertificate>{server.Certificate}
                                             : QList<QSslCertificate>{});
            // The silent server gets a 300 ms timeout so the timeout case ends quickly. The 20 s
            // wait below covers both timeouts.
            TVersionRequest::SetTimeout(c.Silent ? 300 : 10000);
            // A fresh capture in each iteration, so HasLines reflects only this case.
            TLogCapture log;
            TVersionRequest request;
            QSignalSpy finished(&request, &TVersionRequest::Finished);
            request.Start(server.Url("/versioncheck.php?product=Tabulex"), current);
            QVERIFY2(finished.wait(20000), c.Name);
            QCOMPARE(finished.first().first().toString(), c.Latest);
            QVERIFY2(log.Lines.HasLines() == c.Logged, c.Name);
        }
    }

    void CheckUpdateAnnouncesOnlyANewerVersion() {
        THttpsTestServer server;
        if (!server.Ready())
            QSKIP("no openssl to make the test server's certificate");
        SetExtraCaCertificates({server.Certificate});
        TSettingsStore::Instance().WriteString(kUpdateKey, "CheckAddress",
                                               S(server.Url("/versioncheck.php")));
        // The newer answer 99.0 is announced. The equal version and an older 0.0 both get the
        // latest-version header, showing the current version.
        const std::string current = CurrentVersion(ProgramVersionText());
        const std::pair<QByteArray, QString> cases[] = {
            {"99.0", "Updates are available for Tabulex, version 99.0"},
            {QByteArray::fromStdString(current),
             QString::fromStdString("This is the latest version (" + current + ") of Tabulex")},
            {"0.0",
             QString::fromStdString("This is the latest version (" + current + ") of Tabulex")},
        };
        for (const auto& [answer, header] : cases) {
            server.Body = answer;
            QWidget window;
            TNotifyUpdateDlg::CheckUpdate(&window);
            QTRY_VERIFY_WITH_TIMEOUT(UpdateDialog() != nullptr, 20000);
            TNotifyUpdateDlg* dialog = UpdateDialog();
            QCOMPARE(dialog->windowTitle(), QString("Check Update"));
            QCOMPARE(Header(dialog), header);
            // The request carries the full ProgramVersionText, not the shortened current version,
            // and an empty username.
            QVERIFY(server.LastRequest.startsWith("GET /versioncheck.php?product=Tabulex&version=" +
                                                  QByteArray::fromStdString(ProgramVersionText()) +
                                                  "&username= HTTP/1.1"));
            dialog->findChild<QPushButton*>("btnClose")->click();
            // Closing the dialog stores today as the check date.
            QCOMPARE(TSettingsStore::Instance().ReadString(kAppKeyPath, "CheckUpdateDate"),
                     TUpdateNoticeState::Today());
        }
    }

    void TheDailyNoticeAsksOnceADayAndNeverWithoutAnAddress() {
        THttpsTestServer server;
        if (!server.Ready())
            QSKIP("no openssl to make the test server's certificate");
        SetExtraCaCertificates({server.Certificate});
        QWidget window;
        // Right after init no address is set, so no request is made and the flag is left
        // unwritten. The 100 ms wait gives a wrong request time to arrive.
        TNotifyUpdateDlg::NotifyUpdate(&window);
        QTest::qWait(100);
        QCOMPARE(server.Requests, 0);
        QCOMPARE(TSettingsStore::Instance().ValueExists(kAppKeyPath, "NotNotifyUpdate"), false);

        TSettingsStore::Instance().WriteString(kUpdateKey, "CheckAddress",
                                               S(server.Url("/versioncheck.php")));
        server.Body = "99.0";
        TNotifyUpdateDlg::NotifyUpdate(&window);
        QTRY_VERIFY_WITH_TIMEOUT(UpdateDialog() != nullptr, 20000);
        TNotifyUpdateDlg* dialog = UpdateDialog();
        QCOMPARE(dialog->windowTitle(), QString("Upgrade Notify"));
        QCOMPARE(Header(dialog), QString("Updates are available for Tabulex, version 99.0"));
        auto* notShow = dialog->findChild<QCheckBox*>("chkNotShow");
        QCOMPARE(notShow->text(), QString("Do not remind me again"));
        // Checking the box writes "-1"; unchecking it writes "0".
        notShow->click();
        QCOMPARE(TSettingsStore::Instance().ReadString(kAppKeyPath, "NotNotifyUpdate"), "-1");
        notShow->click();
        QCOMPARE(TSettingsStore::Instance().ReadString(kAppKeyPath, "NotNotifyUpdate"), "0");
        dialog->findChild<QPushButton*>("btnClose")->click();
        QCOMPARE(TSettingsStore::Instance().ReadString(kAppKeyPath, "CheckUpdateDate"),
                 TUpdateNoticeState::Today());
        // A third call on the same day, after the date was stored, must not reach the server:
        // Requests stays 1.
        TNotifyUpdateDlg::NotifyUpdate(&window);
        QTest::qWait(100);
        QCOMPARE(server.Requests, 1);
    }

    void TheErrorReportHoldsNeitherThePasswordNorTableData() {
        TDBObjectFactory database("Access");
        // The password is set on a logon installed as the source. The log lines below repeat it
        // and also carry cell values; none of these may reach the report.
        database.Logon().Option().Password = "Pw-Sesame-42";
        TDBObjectFactory::SetSource(&database);
        TErrorReporting reporting;
        TLog::GetLogger().Debug("Load session file with Password=Pw-Sesame-42");
        TLog::GetLogger().Debug("Set Value Error, at Row 3, Col: 1 [Name], Value: Ms Customer77");
        TLog::GetLogger().Error("Write Data Error, at: Row 4\r\nCol: 0  Value: Row4Secret  "
                                "Length: 10\r\nCol: 1  Value: 19.99  Length: 5");
        QVERIFY(reporting.Errors().HasEntries());
        QWidget window;
        window.resize(300, 200);
        // The report is expected to carry a screenshot, so a shown, active window is made first.
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));

        std::optional<TReportFields> sent;
        QString shortText;
        // SetRun stands in for running the report dialog: it reads the short message, clicks OK
        // and returns the result. SetSend keeps the fields instead of posting them.
        TExceptionReportDlg::SetRun([&](TExceptionReportDlg& dialog) {
            shortText = dialog.findChild<QLabel*>("lblMessage")->text();
            dialog.findChild<QPushButton*>("OKBtn")->click();
            return dialog.result();
        });
        TExceptionReportDlg::SetSend([&](const TReportFields& fields) { sent = fields; });
        ShowErrorsIfAny("Convert Has Exception.");
        // Hooks and the source are reset at once, so later tests see the normal behaviour.
        TExceptionReportDlg::SetRun({});
        TExceptionReportDlg::SetSend({});
        TDBObjectFactory::SetSource(nullptr);

        QVERIFY(sent.has_value());
        QCOMPARE(shortText, QString("Convert Has Exception."));
        // Showing the report empties the error entries and the debug log text.
        QVERIFY(!reporting.Errors().HasEntries());
        QVERIFY(reporting.DebugLogText().empty());
        std::string all;
        // All fields are joined into one string so each secret is searched once. The text of "Set
        // Value Error, at Row 3" is kept, while its value is removed.
        for (const auto& [name, value] : sent->Items())
            all += name + "=" + value + "\n";
        for (const char* secret : {"Pw-Sesame-42", "Customer77", "Row4Secret", "19.99"})
            QVERIFY2(all.find(secret) == std::string::npos, secret);
        QVERIFY(all.find("Set Value Error, at Row 3") != std::string::npos);
        QCOMPARE(sent->Value("msg"), std::string("Convert Has Exception."));
        QCOMPARE(sent->Value("app_name"), std::string("Tabulex"));
        const std::string screenshot = sent->Value("screenshot");
        QVERIFY(!screenshot.empty());
        QCOMPARE(ReadBytes(screenshot).substr(0, 2), std::string("\xFF\xD8"));
        ShowErrorsIfAny("Convert Has Exception.");
    }

    // The report address lives under the Report subkey. The screenshot is a 64x48 widget saved as
    // a JPG at quality 70.
    void SendPostsAMultipartFormOverHttps() {
        THttpsTestServer server;
        if (!server.Ready())
            QSKIP("no openssl to make the test server's certificate");
        SetExtraCaCertificates({server.Certificate});
        TSettingsStore::Instance().WriteString(std::string(kAppKeyPath) + "\\Report", "Address",
                                               S(server.Url("/report.php")));
        TTempDir dir;
        const std::string picture = (dir / "screenshot.jpg").string();
        QWidget window;
        window.resize(64, 48);
        QVERIFY(window.grab().save(QString::fromStdString(picture), "JPG", 70));
        TReportFields fields;
        fields.Set("app_name", "Tabulex");
        fields.Set("msg", "Database Error");
        fields.Set("screenshot", picture);
        server.Body = "<p>Thank you</p>";
        const int before = server.Requests;
        PostErrorReport(fields);
        // Waits for the server's count to pass the count taken before posting.
        QTRY_VERIFY_WITH_TIMEOUT(server.Requests > before, 20000);
        const QByteArray request = server.LastRequest;
        QVERIFY(request.startsWith("POST /report.php HTTP/1.1"));
        QVERIFY(request.contains("multipart/form-data"));
        QVERIFY(request.contains("name=\"screenshot\"; filename=\"screenshot.jpg\""));
        QVERIFY(request.contains("Content-Type: mime/jpeg"));
        // The file's first 64 bytes appear as they are in the body, so the file part is sent
        // unencoded.
        QVERIFY(request.contains(QByteArray::fromStdString(ReadBytes(picture).substr(0, 64))));
        QVERIFY(request.contains("name=\"msg\""));
        QVERIFY(request.contains("text/plain; charset=UTF-8"));
        QVERIFY(request.contains("Content-Transfer-Encoding: 8bit"));
        // The server's answer is shown in a top-level window named TWebBrowserForm. The lambda
        // returns the visible one, or null.
        auto answerWindow = [] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "TWebBrowserForm" && widget->isVisible())
                    return widget;
            return static_cast<QWidget*>(nullptr);
        };
        QTRY_VERIFY_WITH_TIMEOUT(answerWindow() != nullptr, 20000);
        answerWindow()->close();
        // Blanks the address again, since init resets only the update settings.
        TSettingsStore::Instance().WriteString(std::string(kAppKeyPath) + "\\Report", "Address",
                                               "");
    }
};

// Registers the class under the name the test program's first argument selects.
static TRegisterSuite<UpdateReportTest> gRegister("UpdateReportTest");

} // namespace tabulex::test::ui

#include "UpdateReportTest.moc"
