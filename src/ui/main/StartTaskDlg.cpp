/*
 * Builds the start-task dialog from four export buttons and four session buttons, each tied to a
 * callback the owner sets after construction. Every choice first accepts the dialog and then calls
 * its callback, skipping it when the callback is unset. Each session kind's arrow carries a menu
 * that is refilled with that kind's recent files whenever it opens. The "do not show" box writes
 * the start setting back at once.
 */
#include "ui/main/StartTaskDlg.h"

#include "app/StartSettings.h"
#include "ui/framework/Controls.h"
#include "ui/main/SessionKinds.h"
#include "ui_TStartTaskDlg.h"

#include <QMenu>
#include <QStyle>

namespace tabulex::ui {

TStartTaskDlg::TStartTaskDlg(QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TStartTaskDlg>()) {
    FUi->setupUi(this);
    BindExport(FUi->lblTable, "TableToSelectFile");
    BindExport(FUi->lbQuery, "QueryToSelectFile");
    BindExport(FUi->lblAll, "TableSetToSelectFileSet");
    BindExport(FUi->lblSimilarTables, "TableSetToSelectFile");
    const auto& kinds = SessionKinds();
    BindSession(FUi->lblSessionTable, FUi->btnTableSessions, kinds[0]);
    BindSession(FUi->lblSessionQuery, FUi->btnQuerySessions, kinds[1]);
    BindSession(FUi->lblSessionSimilarTables, FUi->btnSimilarTableSessions, kinds[2]);
    BindSession(FUi->lblSessionAll, FUi->btnAllSessions, kinds[3]);
    // The box shows the inverse of the stored setting and saves the inverse on every toggle, so a
    // checked box means the dialog is not shown on start.
    FUi->chkNotShow->setChecked(!ShowOnStart());
    connect(FUi->chkNotShow, &QCheckBox::toggled, this,
            [](bool checked) { SaveShowLaunch(!checked); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TStartTaskDlg::~TStartTaskDlg() = default;

bool TStartTaskDlg::ShowOnStart() {
    // The command line's start-up reads the same value the same way.
    return ReadShowLaunch();
}

void TStartTaskDlg::BindExport(QToolButton* button, const char* convertType) {
    button->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    const std::string type = convertType;
    // The slot keeps its own string copy of the convert type.
    connect(button, &QToolButton::clicked, this, [this, type] {
        accept();
        if (NewExport)
            NewExport(type);
    });
}

void TStartTaskDlg::BindSession(QToolButton* label, QToolButton* arrow, const TSessionKind& kind) {
    label->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    // kind is captured by reference here and in the menu's slot. This relies on it pointing into
    // the static table that SessionKinds returns.
    auto open = [this, &kind] {
        accept();
        if (OpenSession)
            OpenSession(kind);
    };
    // Clicking either the label or the arrow runs the same open, which chooses a file of this
    // kind.
    connect(label, &QToolButton::clicked, this, open);
    connect(arrow, &QToolButton::clicked, this, open);
    auto* menu = new QMenu(arrow);
    // The menu's object name, "pm" plus the kind's RecentList key, is how RecentMenu finds it.
    menu->setObjectName(QString("pm") + kind.RecentList);
    arrow->setMenu(menu);
    connect(menu, &QMenu::aboutToShow, this, [this, menu, &kind] {
        // The menu is cleared and rebuilt on every opening, so it shows files added since it last
        // opened.
        menu->clear();
        for (const std::string& file : RecentSessions(kind)) {
            // Paths show as they are: an "&" is not an accelerator here.
            QAction* entry = menu->addAction(Q(file).replace("&", "&&"));
            // Each entry captures its own path by value.
            connect(entry, &QAction::triggered, this, [this, file] {
                accept();
                if (OpenSessionFile)
                    OpenSessionFile(file);
            });
        }
    });
}

QMenu* TStartTaskDlg::RecentMenu(const TSessionKind& kind) const {
    return findChild<QMenu*>(QString("pm") + kind.RecentList);
}

} // namespace tabulex::ui
