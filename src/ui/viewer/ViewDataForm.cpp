/*
 * Shows one statement's rows in a table view over a TTableDataModel that reads from the given
 * connection, with a count label and a Close button below. ShowStatement puts "Opening ..." in the
 * label and asks the model to open. The model's signals then drive the form: Opened fits the
 * columns, Counted writes "N Records", and Failed logs the message and shows it in red. The
 * destructor closes the model, and ShowModal wraps a form in a dialog that its Close button
 * accepts.
 */
#include "ui/viewer/ViewDataForm.h"

#include "log/Log.h"
#include "ui/viewer/TableDataModel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tabulex::ui {

namespace {
// Upper bound in pixels after fitting: a column measured at 350 is set back to 200, while a
// narrower one keeps its measured width.
constexpr int kMaxColumnWidth = 200;
}

TViewDataForm::TViewDataForm(TDbConnection& connection, QWidget* parent)
    : QWidget(parent), FModel(new TTableDataModel(connection, this)), FGrid(new QTableView(this)),
      FCount(new QLabel(this)), FClose(new QPushButton("Close", this)) {
    setObjectName("TViewDataForm");
    setWindowTitle("View Data");
    FGrid->setObjectName("grdData");
    FCount->setObjectName("txtCount");
    FClose->setObjectName("btnClose");
    FGrid->setModel(FModel);
    FGrid->setAlternatingRowColors(true);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows of one height, so that the grid never measures rows it has not read.
    FGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font's line height plus 6 pixels of padding.
    FGrid->verticalHeader()->setDefaultSectionSize(FGrid->fontMetrics().height() + 6);
    // Column widths are measured on the first rows only, not on every row of a block.
    FGrid->verticalHeader()->setResizeContentsPrecision(50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(FGrid);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(FCount, 1);
    bottom->addWidget(FClose);
    layout->addLayout(bottom);
    // The form does not close itself: whoever holds it, a tab or the ShowModal dialog, decides
    // what Close does.
    connect(FClose, &QPushButton::clicked, this, &TViewDataForm::CloseRequested);
    connect(FModel, &TTableDataModel::Opened, this, &TViewDataForm::FitColumns);
    connect(FModel, &TTableDataModel::Counted, this,
            [this](qint64 count) { FCount->setText(QString::number(count) + " Records"); });
    connect(FModel, &TTableDataModel::Failed, this, &TViewDataForm::ShowError);
}

TViewDataForm::~TViewDataForm() {
    // A statement still running for this grid stops now.
    FModel->Close();
}

void TViewDataForm::ShowStatement(const std::string& sql, bool countRows) {
    // Drops the red style that an earlier ShowError may have left on the label.
    FCount->setStyleSheet({});
    FCount->setText("Opening ...");
    FModel->Open(sql, countRows);
}

void TViewDataForm::FitColumns() {
    // Only the placeholder is cleared, so a count or an error that arrived before Opened stays in
    // the label.
    if (FCount->text() == "Opening ...")
        FCount->clear();
    FGrid->resizeColumnsToContents();
    for (int column = 0; column < FModel->columnCount(); ++column)
        if (FGrid->columnWidth(column) > kMaxColumnWidth)
            FGrid->setColumnWidth(column, kMaxColumnWidth);
}

// The error takes the place of the count text, and the tooltip repeats it so a long message can
// still be read whole.
void TViewDataForm::ShowError(const QString& message) {
    TLog::GetLogger().Error(message.toStdString());
    FCount->setStyleSheet("color: red");
    FCount->setText(message);
    FCount->setToolTip(message);
}

void TViewDataForm::ShowModal(QWidget* parent, TDbConnection& connection, const std::string& sql) {
    QDialog dialog(parent);
    dialog.setWindowTitle("View Data");
    // Parented to the dialog, so the dialog's end deletes the form and its destructor closes the
    // model.
    auto* form = new TViewDataForm(connection, &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    connect(form, &TViewDataForm::CloseRequested, &dialog, &QDialog::accept);
    form->ShowStatement(sql);
    dialog.resize(760, 480);
    // Blocks until Close accepts the dialog or the window is closed.
    dialog.exec();
}

} // namespace tabulex::ui
