#include "ui/dest/DestPages.h"

#include "ui/dest/DestFormatUi.h"
#include "ui/dest/DestPackages.h"
#include "ui/framework/Controls.h"
#include "ui_ColumnMapPart.h"
#include "ui_DestFilePart.h"
#include "ui_DestFolderPart.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace tabulex::ui {

namespace {

//! The labels of all parts share one width, so that their boxes line up.
void AlignLabels(QWidget* page) {
    std::vector<QLabel*> labels;
    for (QGridLayout* grid : page->findChildren<QGridLayout*>())
        for (int i = 0; i < grid->count(); ++i) {
            int row, column, rowSpan, columnSpan;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            if (column == 0)
                if (auto* label = qobject_cast<QLabel*>(grid->itemAt(i)->widget()))
                    labels.push_back(label);
        }
    int width = 0;
    for (QLabel* label : labels)
        width = std::max(width, label->sizeHint().width());
    for (QLabel* label : labels)
        label->setMinimumWidth(width);
    // Boxes of one width read as one column; the widest item still fits.
    for (QComboBox* box : page->findChildren<QComboBox*>())
        box->setMinimumWidth(std::max(box->sizeHint().width(), 160));
}

} // namespace

std::string DestPageName(const std::string& destType, bool folder) {
    const TDestFormatUi& formatUi = DestFormatUi(destType);
    if (folder && !formatUi.FolderPageName.empty())
        return std::string(formatUi.FolderPageName);
    return "TSave" + std::string(formatUi.Name) + (folder ? "SetDlg" : "Dlg");
}

QWidget* NewDestPage(const std::string& destType, bool folder, QWidget* parent) {
    const TDestFormatUi& formatUi = DestFormatUi(destType);
    auto* page = new QWidget(parent);
    page->setObjectName(QString::fromStdString(DestPageName(destType, folder)));
    page->setProperty("destFormat", QString::fromStdString(destType));
    page->setProperty("withIsNumeric", folder || formatUi.NumericColumns);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);

    // A format whose folder part holds the folder box itself has no encoding.
    const bool ownFolder = folder && formatUi.NewFolderPackage;
    if (!ownFolder)
        layout->addWidget(folder ? NewFormWidget<Ui::DestFolderPart>(page)
                                 : NewFormWidget<Ui::DestFilePart>(page));
    if (QWidget* part = formatUi.NewPart ? formatUi.NewPart(folder, page) : nullptr)
        layout->addWidget(part);
    if (ownFolder) {
        // Its folder view holds the folder box itself; the map switch stays.
        QWidget* folderPart = NewFormWidget<Ui::DestFolderPart>(page);
        DeleteControls(folderPart, {"lblEncoding", "cbbEncoding"});
        layout->insertWidget(0, folderPart);
    }
    if (folder && formatUi.TrimForFolder)
        formatUi.TrimForFolder(page);
    layout->addWidget(NewFormWidget<Ui::ColumnMapPart>(page), 1);
    AlignLabels(page);
    return page;
}

} // namespace tabulex::ui
