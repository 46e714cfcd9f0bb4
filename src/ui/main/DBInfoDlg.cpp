/*
 * Shows the given source and target connection texts in one plain-text box, each under its
 * bracketed heading, with tool bar actions that close the dialog or copy the box's text to the
 * clipboard.
 */
#include "ui/main/DBInfoDlg.h"

#include "ui_TDBInfoDlg.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tabulex::ui {

TDBInfoDlg::TDBInfoDlg(QWidget* parent, const QString& sourceInfo, const QString& targetInfo)
    : QDialog(parent), FUi(std::make_unique<Ui::TDBInfoDlg>()) {
    FUi->setupUi(this);
    QAction* close = FUi->tlbInfo->addAction("Close", this, &QDialog::accept);
    close->setObjectName("btnClose");
    QAction* copy = FUi->tlbInfo->addAction(
        "Copy", this, [this] { QGuiApplication::clipboard()->setText(Text()); });
    copy->setObjectName("btnCopy");
    // With both texts given the box reads "[Source DB]", the source text, a blank line, "[Target
    // DB]", the target text, a blank line; an empty text drops its heading too.
    QStringList lines;
    if (!sourceInfo.isEmpty())
        lines << "[Source DB]" << sourceInfo << "";
    if (!targetInfo.isEmpty())
        lines << "[Target DB]" << targetInfo << "";
    FUi->memInfo->setPlainText(lines.join("\n"));
}

TDBInfoDlg::~TDBInfoDlg() = default;

QString TDBInfoDlg::Text() const {
    return FUi->memInfo->toPlainText();
}

} // namespace tabulex::ui
