/*
 * Keeps the recent SQL file list in the settings store and lists it in a menu. Every call binds a
 * fresh TRecentList to the same settings key, so Add and Entries work on the stored list and not
 * on a cached copy. Fill rebuilds the menu from that list each time it runs.
 */
#include "ui/sql/SqlMruList.h"

#include "platform/SettingsStore.h"
#include "session/RecentList.h"

#include <QMenu>

namespace tabulex::ui {

namespace {

TRecentList List() {
    TRecentList list;
    list.Bind(std::string(kAppKeyPath) + "\\SqlFileList");
    return list;
}

} // namespace

TSqlMruList::TSqlMruList(std::function<void(const std::string& file)> opener, QObject* parent)
    : QObject(parent), FOpener(std::move(opener)) {}

void TSqlMruList::Fill(QMenu& menu) {
    menu.clear();
    const std::vector<std::string> files = Entries();
    menu.setEnabled(!files.empty());
    for (const std::string& file : files) {
        // "&" is shown as itself, not taken for an accelerator.
        QAction* entry = menu.addAction(QString::fromStdString(file).replace("&", "&&"));
        entry->setData(QString::fromStdString(file));
        connect(entry, &QAction::triggered, this, [this, file] {
            // Adding the chosen file again before opening it moves it to the front, so the next
            // Fill lists it first.
            Add(file);
            FOpener(file);
        });
    }
}

void TSqlMruList::Add(const std::string& file) {
    List().Add(file);
}

std::vector<std::string> TSqlMruList::Entries() {
    return List().Entries();
}

} // namespace tabulex::ui
