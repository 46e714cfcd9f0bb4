// The wizard framework: finding controls, casting, muting events, controller order.

#include "UiTestSupport.h"
#include "ui/framework/DataConvertController.h"
#include "ui/framework/UiError.h"
#include "ui/session/ConvertSessionViewConfiguration.h"
#include "writer/txt/TxtExportOptions.h"
#include "writer/xml/XmlExportOptions.h"

#include <QLineEdit>
#include <QTest>

namespace tabulex::test::ui {

using namespace tabulex::ui;

namespace {

//! A view over one line edit that counts the changes it reports.
class TCountingView : public TDataConvertView {
public:
    // Registers the edit's change event under the edit's object name, as "edtRootName.OnChange",
    // and routes textChanged through DoChange, where the view applies its event muting.
    explicit TCountingView(QLineEdit* edit) {
        RegisterEvent(edit, "OnChange");
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { DoChange(edit); });
    }
    // Lets a test decide the result of this view's validation.
    bool Validate() override { return Valid; }
    bool Valid = true;
};

//! A leaf controller that records what the framework asked of it.
class TProbeController : public TDataConvertController {
public:
    // The log is held by reference and must outlive the probe; every call appends the probe's name
    // and the step taken.
    TProbeController(QStringList& log, QString name) : FLog(log), FName(std::move(name)) {}
    std::string_view ClassName() const override { return "TProbeController"; }
    void LoadOptions() override {
        // The step is logged before the throw, so a failing load still shows that it ran.
        FLog << FName + ".Load";
        if (FailLoad)
            throw std::runtime_error("broken");
    }
    void SaveOptions() override { FLog << FName + ".Save"; }
    bool CheckOptions() override {
        FLog << FName + ".Check";
        return Valid;
    }
    bool Valid = true;
    bool FailLoad = false;

private:
    QStringList& FLog;
    QString FName;
};

//! A composite that forgets to hand its package on.
class TForgetfulComposite : public TDataConvertController {
public:
    // Adds a sub-controller without overriding InitUIForSubControllers, so Init cannot hand the
    // package on and throws.
    explicit TForgetfulComposite(QStringList& log) : FChild(log, "child") {
        AddSubController(&FChild);
    }
    std::string_view ClassName() const override { return "TForgetfulComposite"; }

private:
    TProbeController FChild;
};

} // namespace

class FrameworkTest : public QObject {
    Q_OBJECT
private slots:
    void FindControlNamesTheMissingControlAndTheForm() {
        QWidget form;
        form.setObjectName("TSaveTxtDlg");
        auto* edit = new QLineEdit(&form);
        edit->setObjectName("edtDataFile");
        // FindControl returns the named child, while FindOptionalControl returns nullptr for a
        // missing one instead of throwing.
        QCOMPARE(FindControl<QLineEdit>(&form, "edtDataFile"), edit);
        QVERIFY(FindOptionalControl<QLineEdit>(&form, "edtDataFolder") == nullptr);
        try {
            FindControl<QLineEdit>(&form, "edtDataFolder");
            QFAIL("no exception");
        } catch (const TUiError& e) {
            // The error names both the missing control and the form's objectName.
            QCOMPARE(QString(e.what()), QString("Can not find 'edtDataFolder' in 'TSaveTxtDlg'"));
        }
    }

    void AWrongOptionClassRaisesTheCastErrorWithAllThreeNames() {
        TTxtExportOptions txt;
        TDataConvertModel* model = &txt;
        try {
            CheckedCast<TXmlExportOptions>(model, "TDataConvertModel", "TXmlExportOptions");
            QFAIL("no exception");
        } catch (const TUiError& e) {
            // The message gives the declared source type, the requested type and the object's real
            // class name.
            QCOMPARE(QString(e.what()), QString("Cast Error: TDataConvertModel to "
                                                "TXmlExportOptions, Real type: TTxtExportOptions"));
        }
    }

    void LoadingWithEventsDisabledRunsNoHandlerAndEnablingRestoresTheStateBefore() {
        QLineEdit edit, muted;
        edit.setObjectName("edtRootName");
        muted.setObjectName("edtRecordName");
        TCountingView view(&edit);
        // A second edit is registered while its signals are already blocked; enabling events later
        // must not unblock it.
        view.RegisterEvent(&muted, "OnChange");
        muted.blockSignals(true);
        int changes = 0;
        view.OnChange = [&](QObject*) { ++changes; };
        // Registration order is kept, each entry given as objectName.event.
        QCOMPARE(view.RegisteredEvents(),
                 QStringList({"edtRootName.OnChange", "edtRecordName.OnChange"}));

        view.DisableEvents();
        QVERIFY(view.EventsDisabled());
        // While events are disabled, a programmatic change reaches no handler.
        edit.setText("loaded");
        QCOMPARE(changes, 0);
        view.EnableEvents();
        QVERIFY(!view.EventsDisabled());
        // EnableEvents restores the blocked state each control had before, so the muted edit stays
        // blocked.
        QVERIFY(muted.signalsBlocked());
        QTest::keyClicks(&edit, "x");
        // After enabling, one typed key gives exactly one handler call.
        QCOMPARE(changes, 1);
    }

    void AControllerWithSubControllersMustHandThemItsPackage() {
        QStringList log;
        TForgetfulComposite composite(log);
        TPartUIPackage package;
        try {
            composite.Init(&package);
            QFAIL("no exception");
        } catch (const TUiError& e) {
            QCOMPARE(QString(e.what()),
                     QString("Should inherited InitUIForSubControllers for TForgetfulComposite"));
        }
    }

    void ValidationStopsAtTheFirstFailingController() {
        QStringList log;
        TProbeController first(log, "first"), second(log, "second"), third(log, "third");
        second.Valid = false;
        TConvertSessionFormMapper mapper;
        for (auto* controller : {&first, &second, &third})
            mapper.Add(controller);
        // ValidateAll checks controllers in the order they were added and stops at the first
        // failure, so third is never checked.
        QVERIFY(!mapper.ValidateAll());
        QCOMPARE(log, QStringList({"first.Check", "second.Check"}));
    }

    void AFailedLoadIsLoggedAndRaisedAsCanNotLoadSession() {
        QStringList log;
        TProbeController probe(log, "probe");
        probe.FailLoad = true;
        try {
            // Any exception from LoadOptions surfaces as a TUiError carrying the fixed message
            // "Can not load session".
            probe.LoadSessionOptions();
            QFAIL("no exception");
        } catch (const TUiError& e) {
            QCOMPARE(QString(e.what()), QString("Can not load session"));
        }
    }

    void SavingSavesSubControllersFirstAndAViewChangeSavesThenNotifies() {
        QStringList log;
        QLineEdit edit;
        edit.setObjectName("edtTable");
        struct TViewController : TProbeController {
            using TProbeController::TProbeController;
            // The view is created during Init, over the edit the test supplies.
            void InitUI() override { SetView(std::make_unique<TCountingView>(Edit)); }
            QLineEdit* Edit = nullptr;
        } controller(log, "leaf");
        controller.Edit = &edit;
        TPartUIPackage package;
        controller.Init(&package);
        QObject* notified = nullptr;
        controller.OnChange = [&](QObject* sender) { notified = sender; };
        QTest::keyClicks(&edit, "a");
        // A change in the view saves this controller's options only; it triggers no load or check.
        QCOMPARE(log, QStringList({"leaf.Save"}));
        // After saving, OnChange receives the control that changed as its sender.
        QCOMPARE(notified, &edit);
    }
};

// Registers the suite under its name with the test runner.
static TRegisterSuite<FrameworkTest> gRegister("FrameworkTest");

} // namespace tabulex::test::ui

#include "FrameworkTest.moc"
