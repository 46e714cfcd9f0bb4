/*
 * Drives each kind of conversion wizard without a user to render its pages. It renders the Select
 * Convert Type dialog, then builds a wizard for each of four session types and picks the given
 * table as its source. It then steps through every page with Next, rendering each page once
 * background work is idle and any run has finished. A failure in one wizard is printed and makes
 * the result false, but the remaining wizards still run.
 */
#include "ui/wizard/WizardShots.h"

#include "app/ConvertSessionObjectFactory.h"
#include "session/ConvertSession.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/pages/RunController.h"
#include "ui/run/DbWorker.h"
#include "ui/run/SessionRunner.h"
#include "ui/session/NewSession.h"
#include "ui/wizard/ConvertWizard.h"
#include "ui/wizard/SelectConvertTypeDlg.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <cstdio>

namespace tabulex::ui {

namespace {

struct TShot {
    const char* Name;
    const char* ConvertType;
    const char* Format;
};

// Waits before touching the page so the worker has filled the source controls, and waits after so
// a field load started by Get Fields is done. Each control is optional: a table combo box or a SQL
// editor is set only when the source page has it.
void ChooseSource(TConvertWizard& wizard, const std::string& table) {
    wizard.Configuration().Worker().WaitIdle();
    QWidget* page = wizard.Page("Source");
    if (auto* box = FindOptionalControl<QComboBox>(page, "cbbSourceTable"))
        box->setCurrentText(Q(table));
    if (auto* sql = FindOptionalControl<QPlainTextEdit>(page, "edtSql")) {
        sql->setPlainText(Q("SELECT *\nFROM [" + table + "]\nWHERE 1 = 1 -- every row"));
        FindControl<QPushButton>(page, "btnGetFields")->click();
    }
    wizard.Configuration().Worker().WaitIdle();
}

void WaitForRun(TConvertWizard& wizard) {
    // The static_cast relies on the Execute controller being a TConvertSessionExecuteController. A
    // local event loop keeps events flowing until the runner's Finished signal quits it.
    auto& run = static_cast<TConvertSessionExecuteController&>(
        wizard.Configuration().Controller(TConvertSessionViewConfiguration::Execute));
    // When no run is going, this returns at once instead of waiting for a Finished signal that may
    // never come.
    if (!run.Running())
        return;
    QEventLoop loop;
    QObject::connect(&run.Runner(), &TSessionRunner::Finished, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool RenderWizardPages(const std::filesystem::path& out, const std::string& table,
                       const TRenderPage& render) {
    {
        TSelectDestFileTypeDlg dialog;
        render(dialog, out / "TSelectDestFileTypeDlg.png");
        dialog.close();
    }
    // A factory of another kind makes this reference dynamic_cast throw std::bad_cast. That
    // happens outside the try, so it ends the whole call rather than one shot.
    auto& factory = dynamic_cast<TConvertSessionObjectFactory&>(TSessionObjectFactory::Current());
    const TShot shots[] = {{"Table", "TableToSelectFile", "Csv"},
                           {"Query", "QueryToSelectFile", "Json"},
                           {"TablesToFile", "TableSetToSelectFile", "Excel"},
                           {"TablesToFolder", "TableSetToSelectFileSet", "Csv"}};
    bool ok = true;
    for (const TShot& shot : shots) {
        try {
            auto wizard =
                TConvertWizard::New(NewSessionOfType(factory, shot.ConvertType, shot.Format));
            TWizardDlg& dialog = wizard->Dialog();
            ChooseSource(*wizard, table);
            const std::string prefix = std::string("wizard-") + shot.Name + "-";
            for (int page = 0; page < dialog.PageCount(); ++page) {
                if (page > 0)
                    dialog.Next();
                wizard->Configuration().Worker().WaitIdle();
                // Next leaves the index unchanged when a page's check fails, so comparing the
                // index is how the walk notices a page that did not validate.
                if (dialog.CurrentIndex() != page)
                    throw TUiError("The page " + std::to_string(page) + " did not validate");
                WaitForRun(*wizard);
                const std::string name = S(dialog.Page(page)->objectName());
                // Pages are counted from 1 in file names, for example
                // wizard-Query-2-<objectName>.png.
                render(dialog, out / (prefix + std::to_string(page + 1) + "-" + name + ".png"));
            }
            dialog.close();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", shot.Name, e.what());
            ok = false;
        }
    }
    return ok;
}

} // namespace tabulex::ui
