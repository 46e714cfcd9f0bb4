/*
 * Builds the two destination steps of an export wizard over one session. The first is the format's
 * destination page, which must pass the configuration's destination-set and field-map controllers
 * before Next. The second is a read-only summary, refreshed each time it is shown. The constructor
 * adds both pages, binds the package's destination-area and field-map packages to the destination
 * page, and then creates the configuration over the session and package. The check and summary
 * callbacks use the configuration, but neither runs until the user moves forward.
 */
#include "ui/wizard/DestinationWizard.h"

#include "session/ConvertSession.h"
#include "ui/columnmap/FileColumnMapController.h"
#include "ui/dest/DestPages.h"
#include "ui/framework/Controls.h"

namespace tabulex::ui {

TDestinationWizard::TDestinationWizard(TConvertSession& session, QWidget* parent)
    : FSession(session), FDialog(std::make_unique<TWizardDlg>(parent)) {
    const TConvertTypeOptions& type = session.ConvertTypeOptions();
    FDestPage = NewDestPage(DestBaseType(type), type.IsNToN());
    FSummary = new QPlainTextEdit;
    FSummary->setObjectName("memSummary");
    FSummary->setReadOnly(true);
    FDialog->AddPage(FDestPage, "Target", type.IsNToN() ? "Set Target Set" : "Set Target",
                     [this] { return ValidateDestination(); });
    FDialog->AddPage(FSummary, "Summary", "Summary");
    // Index 1 is the summary, the second page added; OnPageShown is set after the first AddPage,
    // so showing page 0 at once does not reach it.
    FDialog->OnPageShown = [this](int index) {
        if (index == 1)
            ShowSummary();
    };

    FPackage = std::make_unique<TConvertUIPackage>(type);
    FPackage->Package(TConvertUIPackage::DestArea).BindControls(FDestPage);
    FPackage->Package(TConvertUIPackage::FieldMap).BindControls(FDestPage);
    FConfiguration = std::make_unique<TConvertSessionViewConfiguration>(session, *FPackage);
}

TDestinationWizard::~TDestinationWizard() = default;

bool TDestinationWizard::ValidateDestination() {
    using C = TConvertSessionViewConfiguration;
    return FConfiguration->Controller(C::DestSet).Validate() &&
           FConfiguration->Controller(C::FieldMap).Validate();
}

void TDestinationWizard::ShowSummary() {
    // SaveAll writes the pages' values into the session first, so Describe reports what is on the
    // pages now, not what the session held before.
    FConfiguration->SaveAll();
    FSummary->setPlainText(Q(FSession.Describe()));
}

} // namespace tabulex::ui
