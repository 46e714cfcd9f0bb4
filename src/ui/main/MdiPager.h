#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QMenu;
class QTabWidget;
class QWidget;

namespace tabulex::ui {

//! Keeps the child windows of the main window and the tabs of its tab strip in step: each
//! child window is the page of its tab. The strip is hidden while no child window is open;
//! its context menu offers "Close" and "Rename".
class TMDIPager : public QObject {
    Q_OBJECT
public:
    explicit TMDIPager(QTabWidget& tabs);

    //! Adds a child window (the pager's from now on) under a new active tab.
    void OpenChild(QWidget* child, const QString& caption);
    //! Closes a child window and its tab; the tab before it (the last when it was the first)
    //! becomes active.
    void CloseChild(int index);
    //! Closes every child window, last to first.
    void CloseAll();
    int Count() const;
    //! Asks for a new name (the rename dialog) and gives it to the tab and its window unless
    //! it is blank after trimming.
    void Rename(int index);
    QMenu* ContextMenu() const { return FMenu; }
    //! The tab the context menu was opened on.
    int ClickedIndex() const { return FClicked; }

    //! Asks for a tab's new name; empty when cancelled. Replaced by tests.
    std::function<std::optional<QString>(QWidget* parent, const QString& current)> AskNewName;

signals:
    void CountChanged(int count);

private:
    void ShowMenu(const QPoint& position);

    QTabWidget& FTabs;
    QMenu* FMenu;
    int FClicked = -1;
};

//! The Rename Tab Name dialog: the new name, or nothing when cancelled.
std::optional<QString> AskTabName(QWidget* parent, const QString& current);

} // namespace tabulex::ui
