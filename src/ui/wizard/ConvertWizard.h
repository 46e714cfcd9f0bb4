#pragma once

#include "ui/session/ConvertSessionViewConfiguration.h"
#include "ui/session/ConvertUIPackage.h"
#include "ui/wizard/WizardDlg.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tabulex {
class TConvertSession;
}

namespace tabulex::ui {

class TConvertSessionExecuteController;
class TOutputUIPackage;

//! A conversion wizard over one session: its pages in order, the packages bound to them, the
//! view configuration, and the moves from page to page. The kinds differ in their source
//! pages, in the item map page and in small adjustments.
class TConvertWizard {
public:
    //! Builds the wizard of the session's kind (one-to-one, many-to-one, many-to-many).
    static std::unique_ptr<TConvertWizard> New(std::unique_ptr<TConvertSession> session,
                                               QWidget* parent = nullptr);
    virtual ~TConvertWizard();
    TConvertWizard(const TConvertWizard&) = delete;
    TConvertWizard& operator=(const TConvertWizard&) = delete;

    //! "T1To1Wizard", "TNTo1Wizard" or "TNToNWizard".
    virtual std::string_view ClassName() const = 0;

    //! Shows the first page modally; gives whether the user ran or saved something.
    bool Execute();
    //! Reads a session file into the wizard on the database worker and makes the summary
    //! page the current one; the dialog's Loaded follows.
    void LoadSessionFile(const std::string& fileName);
    //! Whether the wizard waits for work on the database worker (its controls disabled).
    bool Waiting() const { return FWaiting; }
    //! Runs then once the pages show the session's first values (at once when they do).
    void WhenReady(std::function<void()> then);

    TWizardDlg& Dialog() { return *FDialog; }
    TConvertSession& Session() { return *FSession; }
    TConvertSessionViewConfiguration& Configuration() { return *FConfiguration; }
    //! The page of a kind: "Source", "Dest", "ItemMap", "Summary", "Convert".
    QWidget* Page(const std::string& kind) const;
    int PageIndex(const std::string& kind) const;
    const std::vector<std::pair<QString, QString>>& StepCaptions() const { return FSteps; }

    //! The run page's buttons.
    void StopRun();
    //! Validates and saves every page, then asks for the session file and writes it.
    bool SaveSession();
    //! Offers to save a changed session first, then calls close unless the user stays.
    void AskOnClose(std::function<void()> close);
    void ViewResult();

protected:
    explicit TConvertWizard(std::unique_ptr<TConvertSession> session, QWidget* parent);
    //! Builds the pages, packages, configuration and steps; called once by New.
    void Build();

    //! The kind's source page(s) and where their packages go.
    virtual void AddSourcePages() = 0;
    virtual void BindSourcePackages() = 0;
    virtual std::vector<std::pair<QString, QString>> Steps() const = 0;
    //! The kind's check for leaving the source page forward.
    virtual bool SourceNext() = 0;
    //! For a page's check: starts work, which reports whether the page may be left, and
    //! stays; the wizard moves on when it passes. The wizard waits meanwhile.
    bool NextAfter(const std::function<void(std::function<void(bool passed)>)>& work);
    //! The kind's check for leaving the destination page forward.
    virtual bool DestNext();
    virtual void AdjustSession() {}
    virtual void AdjustPackages() {}

    void AddPage(const std::string& kind, QWidget* page);
    TConvertUIPackage& Package() { return *FPackage; }
    TDataConvertController& Controller(int index) { return FConfiguration->Controller(index); }

private:
    void PageShown(int index);
    void ShowSummary();
    void StartRun();
    void RunState(bool running);
    TConvertSessionExecuteController& Runner();
    TOutputUIPackage& RunPackage();
    //! Disables the page and the wizard's buttons while the worker runs for them.
    void SetWaiting(bool waiting);
    //! Calls then on the window's thread after the work posted so far and its done steps.
    void AfterWork(std::function<void()> then);
    void RunWhenReady();
    bool ConfirmSave();

    std::unique_ptr<TConvertSession> FSession;
    std::unique_ptr<TWizardDlg> FDialog;
    std::vector<std::pair<std::string, QWidget*>> FPages;
    std::unique_ptr<TConvertUIPackage> FPackage;
    std::unique_ptr<TConvertSessionViewConfiguration> FConfiguration;
    std::vector<std::pair<QString, QString>> FSteps;
    bool FRanOrSaved = false;
    bool FReady = false;
    bool FWaiting = false;
    bool FPassed = false;
    std::vector<std::function<void()>> FWhenReady;
};

//! The file types a session is saved as, by convert type: ".uld", ".ulq", ".uls", ".ula".
std::string SessionFileFilter(const TConvertSession& session);

} // namespace tabulex::ui
