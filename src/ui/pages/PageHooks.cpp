#include "ui/pages/PageHooks.h"

#include "ui/framework/UiMessages.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

namespace tabulex::ui {

namespace {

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
    return save ? QFileDialog::getSaveFileName(parent, caption, {}, filter)
                : QFileDialog::getOpenFileName(parent, caption, {}, filter);
}

void TPageHooks::ViewFile(QWidget* parent, const std::string& file) {
    if (FileViewer())
        return FileViewer()(parent, file);
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

void TPageHooks::ViewData(QWidget* parent, const std::string& sql) {
    if (DataViewer())
        return DataViewer()(parent, sql);
    TUiMessages::Show(parent, QString::fromStdString(sql));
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
