/*
 * Gives wizard pages three indirections: choosing a file, viewing a file and viewing query data.
 * Each indirection has a replaceable function held in a function-local static. When a replacement
 * is set it runs in place of the built-in file dialog, viewer or data form. The Set functions
 * install a replacement, or remove it when given an empty function, and the change lasts for the
 * rest of the process.
 */
#include "ui/pages/PageHooks.h"

#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "ui/viewer/TextViewers.h"
#include "ui/viewer/ViewDataForm.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace tabulex::ui {

namespace {

// Function-local statics are built on first use, so a replacement can be set at any time before
// the hook is called.
TPageHooks::TChooseFile& Chooser() {
    static TPageHooks::TChooseFile chooser;
    return chooser;
}

TPageHooks::TViewFile& FileViewer() {
    static TPageHooks::TViewFile viewer;
    return viewer;
}

TPageHooks::TViewData& DataViewer() {
    static TPageHooks::TViewData viewer;
    return viewer;
}

} // namespace

QString TPageHooks::ChooseFile(QWidget* parent, const QString& caption, const QString& filter,
                               bool save) {
    if (Chooser())
        return Chooser()(parent, caption, filter, save);
    // save selects the save dialog instead of the open dialog, and cancelling either one returns
    // an empty string.
    return save ? QFileDialog::getSaveFileName(parent, caption, {}, filter)
                : QFileDialog::getOpenFileName(parent, caption, {}, filter);
}

void TPageHooks::ViewFile(QWidget* parent, const std::string& file) {
    if (FileViewer())
        return FileViewer()(parent, file);
    const QString name = QString::fromStdString(file);
    // Workbooks and pages open in the program the desktop associates with them; text files
    // in the built-in viewer.
    const QString ext = QFileInfo(name).suffix().toLower();
    // Example: "Report.XLSX" has the suffix "xlsx" after lowering, so it goes to the desktop
    // instead of the text viewer.
    if (ext == "xls" || ext == "xlsx" || ext == "html" || ext == "htm") {
        QDesktopServices::openUrl(QUrl::fromLocalFile(name));
        return;
    }
    TTextViewerForm* viewer = TTextViewerForm::ForFile(parent, name);
    // The viewer runs modally and is deleted when it closes.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->exec();
}

void TPageHooks::ViewData(QWidget* parent, const std::string& sql) {
    if (DataViewer())
        return DataViewer()(parent, sql);
    // Rows are read over the connection of TDBObjectFactory::Source()'s logon.
    TViewDataForm::ShowModal(parent, TDBObjectFactory::Source().Logon().Connection(), sql);
}

void TPageHooks::SetChooseFile(TChooseFile choose) {
    Chooser() = std::move(choose);
}

void TPageHooks::SetViewFile(TViewFile view) {
    FileViewer() = std::move(view);
}

void TPageHooks::SetViewData(TViewData view) {
    DataViewer() = std::move(view);
}

} // namespace tabulex::ui
