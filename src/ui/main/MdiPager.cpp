/*
 * Keeps a tab widget's pages in step with the main window's child windows. OpenChild adds a page
 * and shows the strip. CloseChild removes a page, defers its deletion and hides the strip once no
 * page is left. Every change emits CountChanged. A right click on a tab stores its index in
 * FClicked, and the context menu's Close and Rename act on that index. Renaming asks through
 * AskNewName, which defaults to the modal dialog below.
 */
#include "ui/main/MdiPager.h"

#include "ui_TTabRenameDlg.h"

#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace tabulex::ui {

// The label and the edit both start with the current name, which is fully selected so typing
// replaces it. Only OK returns a value, and that value is the edit's text exactly as entered.
std::optional<QString> AskTabName(QWidget* parent, const QString& current) {
    QDialog dialog(parent);
    Ui::TTabRenameDlg form;
    form.setupUi(&dialog);
    form.lblCurrentName->setText(current);
    form.edtNewName->setText(current);
    form.edtNewName->selectAll();
    QObject::connect(form.OKBtn, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(form.CancelBtn, &QPushButton::clicked, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return form.edtNewName->text();
}

// The strip starts hidden and stays so until the first child window opens.
TMDIPager::TMDIPager(QTabWidget& tabs)
    : QObject(&tabs), AskNewName(AskTabName), FTabs(tabs), FMenu(new QMenu(&tabs)) {
    FMenu->setObjectName("pmTab");
    FMenu->addAction("Close", this, [this] { CloseChild(FClicked); })->setObjectName("mnuTabClose");
    FMenu->addAction("Rename", this, [this] { Rename(FClicked); })->setObjectName("mnuTabRename");
    FTabs.tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FTabs.tabBar(), &QWidget::customContextMenuRequested, this, &TMDIPager::ShowMenu);
    // A tab's own close button closes through the same path as the menu's Close.
    connect(&FTabs, &QTabWidget::tabCloseRequested, this, &TMDIPager::CloseChild);
    FTabs.setVisible(false);
}

void TMDIPager::OpenChild(QWidget* child, const QString& caption) {
    child->setWindowTitle(caption);
    const int index = FTabs.addTab(child, caption);
    FTabs.setCurrentIndex(index);
    FTabs.setVisible(true);
    emit CountChanged(Count());
}

void TMDIPager::CloseChild(int index) {
    // Out-of-range indexes are ignored, including the -1 left after a close.
    if (index < 0 || index >= FTabs.count())
        return;
    QWidget* child = FTabs.widget(index);
    FTabs.removeTab(index);
    // Deletion is deferred to the event loop rather than done at once.
    child->deleteLater();
    // Example: closing index 2 of four tabs activates index 1. Closing index 0 of three tabs
    // leaves two and activates the last, index 1.
    if (FTabs.count() == 0)
        FTabs.setVisible(false);
    else
        FTabs.setCurrentIndex(index > 0 ? index - 1 : FTabs.count() - 1);
    // The stored menu index no longer matches any tab once one is removed, so it is cleared.
    FClicked = -1;
    emit CountChanged(Count());
}

// Closing from the last tab keeps every lower index valid while the loop runs.
void TMDIPager::CloseAll() {
    while (FTabs.count() > 0)
        CloseChild(FTabs.count() - 1);
}

int TMDIPager::Count() const {
    return FTabs.count();
}

void TMDIPager::Rename(int index) {
    if (index < 0 || index >= FTabs.count())
        return;
    const std::optional<QString> name = AskNewName(FTabs.window(), FTabs.tabText(index));
    // A cancel, or a name that is only spaces, leaves the tab as it was. An accepted name is
    // stored as typed, without trimming.
    if (!name || name->trimmed().isEmpty())
        return;
    FTabs.setTabText(index, *name);
    FTabs.widget(index)->setWindowTitle(*name);
}

void TMDIPager::ShowMenu(const QPoint& position) {
    // tabAt gives -1 when the click is off every tab, and then no menu shows.
    FClicked = FTabs.tabBar()->tabAt(position);
    if (FClicked < 0)
        return;
    FTabs.setCurrentIndex(FClicked);
    FMenu->popup(FTabs.tabBar()->mapToGlobal(position));
}

} // namespace tabulex::ui
