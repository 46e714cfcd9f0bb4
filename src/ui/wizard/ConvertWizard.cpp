/*
 * Builds and drives a conversion wizard over one session. New picks one of three kinds from the
 * session's convert type and calls Build, which adds the pages in order, binds a UI package to
 * each page, makes the view configuration over them and wires the page checks and the run page's
 * buttons. It then loads the session's values on the database worker while the controls are
 * disabled. Checks that need the worker go through NextAfter, which starts the work and stays;
 * when the work passes, it calls the dialog's Next again with FPassed set. FReady and FWhenReady
 * hold callbacks until the first load ends, and the destructor stops a run and drains the worker
 * before the configuration goes.
 */
#include "ui/wizard/ConvertWizard.h"

#include "log/Log.h"
#include "model/ConvertTypeOptions.h"
#include "session/ConvertSession.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "ui/columnmap/FileColumnMapController.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/PageForms.h"
#include "ui/pages/PageHooks.h"
#include "ui/pages/RunController.h"
#include "ui/pages/SetControllers.h"
#include "ui/pages/SourceControllers.h"
#include "ui/pages/SummaryControllers.h"
#include "ui/run/DbWorker.h"
#include "ui/schedule/SessionSaveDlg.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <filesystem>

namespace tabulex::ui {

using C = TConvertSessionViewConfiguration;
using P = TConvertUIPackage;

namespace {

//! One table or one query into one file.
class T1To1Wizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;
    std::string_view ClassName() const override { return "T1To1Wizard"; }

protected:
    // The page comes from the session's source type, in its "Source" variant.
    void AddSourcePages() override {
        AddPage("Source", NewWizardPage(Session().ConvertTypeOptions().SourceType, "Source"));
    }
    // A "Query" source type gets the query package; every other source type gets the table
    // package.
    void BindSourcePackages() override {
        std::unique_ptr<TUIPackage> source;
        if (Session().ConvertTypeOptions().SourceType == "Query")
            source = std::make_unique<TQuerySourceUIPackage>();
        else
            source = std::make_unique<TTableSourceUIPackage>();
        source->BindControls(Page("Source"));
        Package().SetPackage(P::SourceArea, std::move(source));
    }
    // One caption pair per page, in the order Build adds them. Build reads FSteps by page index,
    // so this kind's four pages need these four entries.
    std::vector<std::pair<QString, QString>> Steps() const override {
        return {{"Source", "Open Source"},
                {"Target", "Set Target"},
                {"Summary", "Summary"},
                {"Convert", "Convert Data"}};
    }
    // A failed validation keeps the page at once. Otherwise EnsureRead runs on the worker and
    // reports through passed whether the source could be read.
    bool SourceNext() override {
        auto& source = static_cast<TShowDataSourceController&>(Controller(C::SourceSet));
        if (!source.Validate())
            return false;
        return NextAfter(
            [&source](std::function<void(bool)> passed) { source.EnsureRead(std::move(passed)); });
    }
};

//! Several tables of a set: the source set page comes first.
class TSetWizard : public TConvertWizard {
public:
    using TConvertWizard::TConvertWizard;

protected:
    // The same page factory as the single source, but in its "SourceSet" variant.
    void AddSourcePages() override {
        AddPage("Source", NewWizardPage(Session().ConvertTypeOptions().SourceType, "SourceSet"));
    }
    void BindSourcePackages() override {
        auto source = std::make_unique<TSchemaChoiceUIPackage>();
        source->BindControls(Page("Source"));
        Package().SetPackage(P::SourceArea, std::move(source));
    }
    // Validates the schema choice first, then reads the set's first item on the worker before the
    // wizard may go on.
    bool SourceNext() override {
        auto& choice = static_cast<TSchemaChoiceController&>(Controller(C::SourceSet));
        if (!choice.Validate())
            return false;
        return NextAfter([this, &choice](std::function<void(bool)> passed) {
            choice.ReadFirstItem([this, passed](const std::string& error) {
                // A non-empty error string means the read failed: it is shown and the page is
                // kept.
                if (!error.empty()) {
                    TUiMessages::Show(&Dialog(), Q(error));
                    passed(false);
                    return;
                }
                // The configuration learns of the new set before the wizard moves to the pages
                // that depend on it.
                Configuration().SourceSetChanged();
                passed(true);
            });
        });
    }
};

//! Several tables into one file.
class TNTo1Wizard : public TSetWizard {
public:
    using TSetWizard::TSetWizard;
    std::string_view ClassName() const override { return "TNTo1Wizard"; }

protected:
    // Four entries for the four pages; there is no item map page in this kind.
    std::vector<std::pair<QString, QString>> Steps() const override {
        return {{"Open Source", "Open Source Set"},
                {"Target", "Set Target"},
                {"Summary", "Summary"},
                {"Convert", "Convert Data"}};
    }
};

//! Several tables, each into a file of its own, with the item map page.
class TNToNWizard : public TSetWizard {
public:
    using TSetWizard::TSetWizard;
    std::string_view ClassName() const override { return "TNToNWizard"; }

protected:
    void AddSourcePages() override { TSetWizard::AddSourcePages(); }
    // Five entries, because Build adds the "ItemMap" page for this kind between Dest and Summary.
    std::vector<std::pair<QString, QString>> Steps() const override {
        return {{"Open Source", "Open Source Set"},
                {"Target", "Set Target Set"},
                {"Map", "Map Items"},
                {"Summary", "Summary"},
                {"Convert", "Convert Data"}};
    }
    // Runs after Build has bound the shared packages. The item map package goes to the ItemMap
    // page, and View is renamed because ViewResult opens only the file written last.
    void AdjustPackages() override {
        auto map = std::make_unique<TItemMapUIPackage>();
        map->BindControls(Page("ItemMap"));
        Package().SetPackage(P::ItemMap, std::move(map));
        FindControl<QPushButton>(Page("Convert"), "btnView")->setText("View Last");
    }
};

} // namespace

// Gives the session's Filter field as it is.
std::string SessionFileFilter(const TConvertSession& session) {
    return session.Filter;
}

// IsNToN is tested before IsNTo1, and any other type gets the one-to-one wizard.
std::unique_ptr<TConvertWizard> TConvertWizard::New(std::unique_ptr<TConvertSession> session,
                                                    QWidget* parent) {
    const TConvertTypeOptions& type = session->ConvertTypeOptions();
    std::unique_ptr<TConvertWizard> wizard;
    if (type.IsNToN())
        wizard.reset(new TNToNWizard(std::move(session), parent));
    else if (type.IsNTo1())
        wizard.reset(new TNTo1Wizard(std::move(session), parent));
    else
        wizard.reset(new T1To1Wizard(std::move(session), parent));
    // Build runs here rather than in the constructor, because it calls virtual functions that
    // would not reach the derived kind while the base constructor runs.
    wizard->Build();
    return wizard;
}

TConvertWizard::TConvertWizard(std::unique_ptr<TConvertSession> session, QWidget* parent)
    : FSession(std::move(session)), FDialog(std::make_unique<TWizardDlg>(parent)) {}

// FConfiguration is null when Build failed before making it, and Runner and the worker need it.
TConvertWizard::~TConvertWizard() {
    // The run and the pages' database work end before the session they use goes.
    if (FConfiguration) {
        if (Runner().Running())
            Runner().Stop();
        FConfiguration->Worker().Drain();
    }
    FConfiguration.reset();
}

// Page and PageIndex return the first match, so each kind should be added once.
void TConvertWizard::AddPage(const std::string& kind, QWidget* page) {
    FPages.emplace_back(kind, page);
}

// Gives nullptr for a kind that was not added, such as "ItemMap" outside the many-to-many wizard.
QWidget* TConvertWizard::Page(const std::string& kind) const {
    for (const auto& [name, page] : FPages)
        if (name == kind)
            return page;
    return nullptr;
}

// Gives -1 when the kind is absent.
int TConvertWizard::PageIndex(const std::string& kind) const {
    for (std::size_t i = 0; i < FPages.size(); ++i)
        if (FPages[i].first == kind)
            return static_cast<int>(i);
    return -1;
}

void TConvertWizard::Build() {
    TConvertSession& session = *FSession;
    const TConvertTypeOptions& type = session.ConvertTypeOptions();
    // 1-2. The pages in order.
    AddSourcePages();
    // A many-to-many conversion uses the "DestSet" variant of the destination page.
    AddPage("Dest", NewWizardPage(type.DestType, type.IsNToN() ? "DestSet" : "Dest"));
    if (type.IsNToN())
        AddPage("ItemMap", NewItemMapPage());
    AddPage("Summary", NewWizardPage(type.DestType, "Summary"));
    // The run page comes from the source type, not from the destination type.
    AddPage("Convert", NewWizardPage(type.SourceType, "Convert"));
    // 3-5. The packages, each bound to its own page.
    FPackage = std::make_unique<TConvertUIPackage>(type);
    BindSourcePackages();
    // The destination area and field map packages come with TConvertUIPackage, which is made from
    // the type; both are bound to the Dest page.
    FPackage->Package(P::DestArea).BindControls(Page("Dest"));
    FPackage->Package(P::FieldMap).BindControls(Page("Dest"));
    auto rows = std::make_unique<TConvertRowsSelectUIPackage>();
    rows->BindControls(Page("Summary"));
    FPackage->SetPackage(P::RowsSelect, std::move(rows));
    auto misc = std::make_unique<TConvertMiscUIPackage>();
    misc->BindControls(Page("Summary"));
    FPackage->SetPackage(P::Misc, std::move(misc));
    auto run = std::make_unique<TOutputUIPackage>();
    run->BindControls(Page("Convert"));
    FPackage->SetPackage(P::Execute, std::move(run));
    // Runs after every shared package is in place, so a kind can add packages or change bound
    // controls.
    AdjustPackages();
    // 6-8. The session's adjustments and the view configuration.
    AdjustSession();
    // Made only after the packages are bound, because it is built over them and the session.
    FConfiguration = std::make_unique<TConvertSessionViewConfiguration>(session, *FPackage);
    Runner().OnRunState = [this](bool running) { RunState(running); };
    // 9-10. The steps, and the pages in the wizard window.
    FSteps = Steps();
    // Only Source, Dest and ItemMap get a check; every other page has an empty one.
    for (std::size_t i = 0; i < FPages.size(); ++i) {
        const std::string& kind = FPages[i].first;
        TWizardDlg::TCheck check;
        if (kind == "Source")
            check = [this] { return SourceNext(); };
        else if (kind == "Dest")
            check = [this] { return DestNext(); };
        else if (kind == "ItemMap")
            check = [this] { return Controller(C::ItemMap).Validate(); };
        // FSteps[i] needs at least one entry per page, so Steps() must match the pages added
        // above.
        FDialog->AddPage(FPages[i].second, FSteps[i].first, FSteps[i].second, check);
    }
    FDialog->OnPageShown = [this](int index) { PageShown(index); };
    // The window refuses to close while a run is in progress.
    FDialog->OnCloseQuery = [this] { return !Runner().Running(); };
    TOutputUIPackage& p = RunPackage();
    QObject::connect(p.btnStop, &QPushButton::clicked, FDialog.get(), [this] { StopRun(); });
    QObject::connect(p.btnSaveSession, &QPushButton::clicked, FDialog.get(),
                     [this] { SaveSession(); });
    QObject::connect(p.btnClose, &QPushButton::clicked, FDialog.get(),
                     [this] { AskOnClose([this] { FDialog->accept(); }); });
    QObject::connect(p.btnView, &QPushButton::clicked, FDialog.get(), [this] { ViewResult(); });
    FDialog->resize(900, 640);
    // The pages show the new session's values (lists of schemas and tables among them),
    // which the worker reads; the wizard waits for them.
    FDialog->ShowPage(0);
    SetWaiting(true);
    // LoadAll posts its listing jobs to the worker, and AfterWork queues behind them.
    FConfiguration->FormMapper().LoadAll();
    AfterWork([this] {
        SetWaiting(false);
        // FReady is set before the queued callbacks run, so a callback that calls WhenReady runs
        // at once.
        FReady = true;
        RunWhenReady();
    });
}

// Posts an empty job; its done step runs on the dialog's thread after the done steps of every job
// posted before it. The error string is ignored.
void TConvertWizard::AfterWork(std::function<void()> then) {
    // Jobs and their done steps run in order: this one's comes after theirs.
    FConfiguration->Worker().Post([] {}, FDialog.get(),
                                  [then = std::move(then)](const std::string&) { then(); });
}

// Once ready, the list holds only this callback, and it runs at once.
void TConvertWizard::WhenReady(std::function<void()> then) {
    FWhenReady.push_back(std::move(then));
    if (FReady)
        RunWhenReady();
}

// The list is moved out before the calls, so a callback that adds to FWhenReady fills a fresh list
// instead of the one being walked. The clear leaves the moved-from vector empty.
void TConvertWizard::RunWhenReady() {
    auto waiting = std::move(FWhenReady);
    FWhenReady.clear();
    for (auto& then : waiting)
        then();
}

// Only the current page and Back, Next and Finish are disabled; Cancel stays usable.
void TConvertWizard::SetWaiting(bool waiting) {
    FWaiting = waiting;
    const int current = FDialog->CurrentIndex();
    if (QWidget* page = current >= 0 ? FDialog->Page(current) : nullptr)
        page->setEnabled(!waiting);
    for (QPushButton* button :
         {FDialog->BackButton(), FDialog->NextButton(), FDialog->FinishButton()})
        button->setEnabled(!waiting);
    if (waiting)
        FDialog->setCursor(Qt::BusyCursor);
    else
        FDialog->unsetCursor();
}

// Trace: the first Next call finds FPassed false and no wait, starts work and returns false, so
// the page stays. When the work passes, FPassed is set and FDialog->Next() asks the check again.
// The check reaches this function and gets true, so the dialog moves. Clicks during the wait
// return false. A failed work only re-enables the controls, and the work itself shows why.
bool TConvertWizard::NextAfter(const std::function<void(std::function<void(bool)>)>& work) {
    if (FPassed)
        return true;
    if (FWaiting)
        return false;
    SetWaiting(true);
    work([this](bool passed) {
        SetWaiting(false);
        if (!passed)
            return;
        // The page's check asks again and now lets the wizard move on.
        FPassed = true;
        FDialog->Next();
        FPassed = false;
    });
    return false;
}

// Assumes the Execute slot holds an execute controller.
TConvertSessionExecuteController& TConvertWizard::Runner() {
    return static_cast<TConvertSessionExecuteController&>(Controller(C::Execute));
}

TOutputUIPackage& TConvertWizard::RunPackage() {
    return static_cast<TOutputUIPackage&>(FPackage->Package(P::Execute));
}

// Both destination and field map must validate; the mapping is then saved and announced before the
// page is left, with no worker step.
bool TConvertWizard::DestNext() {
    if (!Controller(C::DestSet).Validate() || !Controller(C::FieldMap).Validate())
        return false;
    Controller(C::FieldMap).SaveAndNotify();
    return true;
}

// Finish is hidden on every page and Cancel only on the run page. Each showing of Summary
// redescribes the session, and each showing of Convert starts a run, including after going Back
// and forward again.
void TConvertWizard::PageShown(int index) {
    const std::string& kind = FPages[static_cast<std::size_t>(index)].first;
    const bool run = kind == "Convert";
    // The run page brings its own buttons; only Back stays from the wizard's row.
    FDialog->FinishButton()->setVisible(false);
    FDialog->CancelButton()->setVisible(!run);
    if (kind == "Summary")
        ShowSummary();
    if (run)
        StartRun();
}

// SaveAll first, so Describe reflects what the pages hold now.
void TConvertWizard::ShowSummary() {
    FConfiguration->SaveAll();
    auto* memo = FindControl<QPlainTextEdit>(Page("Summary"), "memSummary");
    memo->setPlainText(Q(FSession->Describe()));
}

// FRanOrSaved is set before the run, so Execute gives true even when the run fails or is stopped.
void TConvertWizard::StartRun() {
    FConfiguration->SaveAll();
    FRanOrSaved = true;
    Runner().Execute();
}

// When a run ends and the ItemMap controller is an N-to-N item map controller, it receives the
// run's results. The button states follow the run in both directions.
void TConvertWizard::RunState(bool running) {
    TOutputUIPackage& p = RunPackage();
    if (!running)
        if (auto* map = dynamic_cast<TNToNItemMapController*>(&Controller(C::ItemMap)))
            map->RunFinished(Runner().Results());
    FDialog->BackButton()->setEnabled(!running);
    p.btnClose->setEnabled(!running);
    p.btnSaveSession->setEnabled(!running);
    p.btnView->setEnabled(!running);
    p.btnStop->setEnabled(running);
}

// The title, the output line and the disabled Stop button change at once, before the run actually
// ends.
void TConvertWizard::StopRun() {
    // Close waits for the run to end: the executor reads the options Close would save.
    Runner().Stop();
    FDialog->setWindowTitle("TabulexConvert Stop");
    RunPackage().memOutput->appendPlainText("Stopped");
    RunPackage().btnStop->setEnabled(false);
}

// Validation comes first. When the user cancels the save dialog, false is returned and FRanOrSaved
// stays as it was.
bool TConvertWizard::SaveSession() {
    if (!FConfiguration->FormMapper().ValidateAll())
        return false;
    FConfiguration->SaveAll();
    if (!SaveSessionWithDialog(FDialog.get(), *FSession))
        return false;
    FRanOrSaved = true;
    return true;
}

// The flag is shared because the worker job writes it and the done step reads it. A session with
// no file counts as changed when it is not blank; one with a file, when IsModified says so. On a
// worker error the error is logged and close runs without asking.
void TConvertWizard::AskOnClose(std::function<void()> close) {
    FConfiguration->SaveAll();
    // Comparing with the file reads it again, sources and all: off the window's thread.
    auto changed = std::make_shared<bool>(false);
    SetWaiting(true);
    RunPackage().btnClose->setEnabled(false);
    FConfiguration->Worker().Post(
        [session = FSession.get(), changed] {
            *changed = session->FileName.empty() ? !session->IsBlank() : session->IsModified();
        },
        FDialog.get(),
        [this, changed, close = std::move(close)](const std::string& error) {
            SetWaiting(false);
            RunPackage().btnClose->setEnabled(true);
            if (!error.empty())
                TLog::GetLogger().Error(error);
            // ConfirmSave returning false keeps the wizard open.
            if (error.empty() && *changed && !ConfirmSave())
                return;
            close();
        });
}

// Gives whether to close. Declining the save closes without saving, and failed validation keeps
// the wizard open. Otherwise SaveSession runs and the wizard closes even if its save dialog was
// cancelled.
bool TConvertWizard::ConfirmSave() {
    const std::string what = FSession->FileName.empty() ? FSession->Describe() : FSession->FileName;
    if (!TUiMessages::Confirm(FDialog.get(), "Save changed session now?\n" + Q(what)))
        return true;
    if (!FConfiguration->FormMapper().ValidateAll())
        return false;
    SaveSession();
    return true;
}

// Does nothing when the run has written no file.
void TConvertWizard::ViewResult() {
    const std::string file = Runner().LastWrittenFile();
    if (!file.empty())
        TPageHooks::ViewFile(FDialog.get(), file);
}

bool TConvertWizard::Execute() {
    FDialog->ShowPage(0);
    FDialog->exec();
    return FRanOrSaved;
}

// Queued until ready, so the file's load starts only after the first LoadAll's work. A load error
// is shown, but the summary page is still shown and Loaded still follows.
void TConvertWizard::LoadSessionFile(const std::string& fileName) {
    WhenReady([this, fileName] {
        SetWaiting(true);
        FConfiguration->LoadSessionFile(fileName, [this](const std::string& error) {
            if (!error.empty())
                TUiMessages::Show(FDialog.get(), Q(error));
            // The pages' listings for the loaded values come before the summary saves them.
            AfterWork([this] {
                SetWaiting(false);
                FDialog->ShowPage(PageIndex("Summary"));
                emit FDialog->Loaded();
            });
        });
    });
}

} // namespace tabulex::ui
