#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <string>

namespace tabulex::ui {

//! The dialogs and windows the wizard pages open: a file dialog by default; tests replace
//! them to answer without a modal loop, the main window to show its own viewers.
class TPageHooks {
public:
    //! A file name the user chose (empty when cancelled); save asks for a new file.
    using TChooseFile = std::function<QString(QWidget* parent, const QString& caption,
                                              const QString& filter, bool save)>;
    //! Opens a written file: the system's program for workbooks and pages, else a viewer.
    using TViewFile = std::function<void(QWidget* parent, const std::string& file)>;
    //! Shows the rows of a statement in the data viewer.
    using TViewData = std::function<void(QWidget* parent, const std::string& sql)>;

    static QString ChooseFile(QWidget* parent, const QString& caption, const QString& filter,
                              bool save);
    static void ViewFile(QWidget* parent, const std::string& file);
    static void ViewData(QWidget* parent, const std::string& sql);

    //! Replace the handlers; an empty function restores the default.
    static void SetChooseFile(TChooseFile choose);
    static void SetViewFile(TViewFile view);
    static void SetViewData(TViewData view);
};

} // namespace tabulex::ui
