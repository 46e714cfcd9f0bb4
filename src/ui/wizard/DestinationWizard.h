#pragma once

#include "ui/session/ConvertSessionViewConfiguration.h"
#include "ui/session/ConvertUIPackage.h"
#include "ui/wizard/WizardDlg.h"

#include <QPlainTextEdit>
#include <memory>

namespace tabulex {
class TConvertSession;
}

namespace tabulex::ui {

//! The destination steps of an export wizard over one session: the destination page of the
//! session's format ("Target") and the summary ("Summary"). The source steps come before
//! them in the full wizards.
class TDestinationWizard {
public:
    explicit TDestinationWizard(TConvertSession& session, QWidget* parent = nullptr);
    ~TDestinationWizard();

    TWizardDlg& Dialog() { return *FDialog; }
    QWidget* DestPage() const { return FDestPage; }
    QPlainTextEdit* Summary() const { return FSummary; }
    TConvertUIPackage& Package() { return *FPackage; }
    TConvertSessionViewConfiguration& Configuration() { return *FConfiguration; }

    //! The destination page leaves forward only when its controllers and the map validate.
    bool ValidateDestination();

private:
    void ShowSummary();

    TConvertSession& FSession;
    std::unique_ptr<TWizardDlg> FDialog;
    QWidget* FDestPage;
    QPlainTextEdit* FSummary;
    std::unique_ptr<TConvertUIPackage> FPackage;
    std::unique_ptr<TConvertSessionViewConfiguration> FConfiguration;
};

} // namespace tabulex::ui
