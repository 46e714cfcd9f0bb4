#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QMenu;

namespace tabulex::ui {

//! The recent SQL files (settings key Software\Norvane\Tabulex\SqlFileList), newest first,
//! and the menu that lists them; choosing one opens it in a new SQL window.
class TSqlMruList : public QObject {
    Q_OBJECT
public:
    //! opener opens a file in a new SQL window.
    explicit TSqlMruList(std::function<void(const std::string& file)> opener,
                         QObject* parent = nullptr);

    //! Fills the menu: one entry per file, the path as its caption.
    void Fill(QMenu& menu);
    //! Puts a file at the front.
    static void Add(const std::string& file);
    static std::vector<std::string> Entries();

private:
    std::function<void(const std::string&)> FOpener;
};

} // namespace tabulex::ui
