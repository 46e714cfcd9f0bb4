/*
 * Builds the SQL window: the editor with its highlighter and context menu, the toolbar actions,
 * and the grid. The grid's view shows TGridEdits layered over TTableDataModel. Opening and saving
 * files go through a chooser that can be replaced, and successful ones are added to the recent
 * list. Copy reads the selected rows on the connection's worker and sets the clipboard when the
 * reply comes. Paste stores the clipboard text as a pending edit of the selected cell.
 */
#include "ui/sql/SqlForm.h"

#include "source/SqlScriptRunner.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/SqlHighlighter.h"
#include "ui/run/DbWorker.h"
#include "ui/sql/GridCopy.h"
#include "ui/sql/GridEdits.h"
#include "ui/sql/PanDBGrid.h"
#include "ui/sql/SqlMruList.h"
#include "ui/viewer/TableDataModel.h"
#include "ui/viewer/TextViewers.h"
#include "ui_TSqlForm.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>

namespace tabulex::ui {

namespace {

constexpr const char* kSqlFilter = "Sql file (*.sql)";

// A function-local static holds one chooser for every window. It starts empty, so the file dialogs
// are used until SetChooseFile sets one.
TSqlForm::TChooseFile& ChooseFileHook() {
    static TSqlForm::TChooseFile choose;
    return choose;
}

} // namespace

TSqlForm::TSqlForm(TDbConnection& connection, QWidget* parent)
    : QWidget(parent), FUi(std::make_unique<Ui::TSqlForm>()), FConnection(connection),
      FWorker(TDbWorker::Of(connection)), FModel(new TTableDataModel(connection, this)),
      FEdits(new TGridEdits(this)) {
    // setupUi must run first: every step below reaches widgets through FUi.
    FUi->setupUi(this);
    setObjectName("TSqlForm");
    FUi->edtSql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FHighlighter = new TSqlHighlighter(FUi->edtSql->document());
    FUi->splSql->setStretchFactor(0, 1);
    // The second pane of the splitter takes twice the share of the first when the window grows.
    FUi->splSql->setStretchFactor(1, 2);
    // The window starts on the info panel, so ShowsGrid is false until a query's rows are shown.
    FUi->stkResult->setCurrentWidget(FUi->pnlInfo);
    BuildToolBar();
    BuildEditorMenu();
    BuildGrid();
    connect(FUi->btnWrap, &QAction::toggled, this, [this](bool wrap) {
        FUi->edtSql->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    });
    connect(FUi->actClear, &QAction::triggered, FUi->edtSql, &QPlainTextEdit::clear);
    connect(FUi->actRunSql, &QAction::triggered, this, &TSqlForm::Run);
    connect(FUi->actPause, &QAction::triggered, this, &TSqlForm::Stop);
    connect(FUi->tbLoad, &QAction::triggered, this, &TSqlForm::OpenSqlFile);
    connect(FUi->tbSave, &QAction::triggered, this, &TSqlForm::SaveSql);
}

// The runner is stopped and this window's jobs are withdrawn from the worker, which is held by
// shared_ptr and may outlive the window.
TSqlForm::~TSqlForm() {
    if (FRunner)
        FRunner->Stop();
    FWorker->Withdraw(this);
    // The grid's statement stops now too.
    FModel->Close();
}

void TSqlForm::BuildToolBar() {
    QStyle* look = style();
    FUi->tbLoad->setIcon(look->standardIcon(QStyle::SP_DialogOpenButton));
    FUi->tbSave->setIcon(look->standardIcon(QStyle::SP_DialogSaveButton));
    FUi->actClear->setIcon(look->standardIcon(QStyle::SP_LineEditClearButton));
    FUi->actRunSql->setIcon(look->standardIcon(QStyle::SP_MediaPlay));
    FUi->actPause->setIcon(look->standardIcon(QStyle::SP_MediaStop));
    FUi->btnWrap->setIcon(look->standardIcon(QStyle::SP_ArrowDown));
    // Run answers to both F8 and F5.
    FUi->actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    for (QAction* action :
         {FUi->tbLoad, FUi->tbSave, FUi->actClear, FUi->actRunSql, FUi->actPause, FUi->btnWrap}) {
        FUi->tlbSql->addAction(action);
        // The keys work wherever the focus is inside this window, not in another tab.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
}

void TSqlForm::BuildEditorMenu() {
    QPlainTextEdit* editor = FUi->edtSql;
    // CustomContextMenu replaces the editor's built-in menu with pmSql. The lambda maps the click
    // point from the viewport to global coordinates.
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->setObjectName("pmSql");
    menu->addAction("Cut", editor, &QPlainTextEdit::cut);
    menu->addAction("Copy", editor, &QPlainTextEdit::copy);
    menu->addAction("Paste", editor, &QPlainTextEdit::paste);
    menu->addAction("Undo", editor, &QPlainTextEdit::undo);
    menu->addAction("Select All", editor, &QPlainTextEdit::selectAll);
    connect(editor, &QWidget::customContextMenuRequested, this,
            [menu, editor](const QPoint& at) { menu->popup(editor->viewport()->mapToGlobal(at)); });
}

void TSqlForm::BuildGrid() {
    TPanDBGrid* grid = FUi->SqlGrid;
    // The view sees only the proxy, so every cell shown or edited passes through the pending edits
    // before the rows read.
    FEdits->setSourceModel(FModel);
    grid->setModel(FEdits);
    grid->addAction(FUi->actFont);
    grid->addAction(FUi->actCopyGrid);
    grid->addAction(FUi->actPasteGrid);
    BuildEditing();
    connect(FUi->actFont, &QAction::triggered, this, &TSqlForm::ChooseFont);
    connect(FUi->actCopyGrid, &QAction::triggered, this, &TSqlForm::CopyGrid);
    connect(FUi->actPasteGrid, &QAction::triggered, this, &TSqlForm::PasteGrid);
    connect(grid, &TPanDBGrid::CellClicked, this, &TSqlForm::CellClicked);
    connect(FUi->btnFirst, &QToolButton::clicked, this, [grid] {
        grid->SelectRecord(0);
        grid->scrollToTop();
    });
    connect(FUi->btnLast, &QToolButton::clicked, this, [this, grid] {
        // The guard is needed because rowCount() - 1 would be -1 on an empty result; the grid
        // still scrolls to the bottom.
        if (FModel->rowCount() > 0)
            grid->SelectRecord(FModel->rowCount() - 1);
        grid->scrollToBottom();
    });
    // On Counted, the indicator widens for the new count. The status line is rewritten only when
    // no run is going, counting was asked for and the grid is shown, so a count that arrives after
    // Finish fills in the record number.
    connect(FModel, &TTableDataModel::Counted, this, [this] {
        FUi->SqlGrid->FitIndicator();
        if (!FRunning && FCounting && ShowsGrid())
            FUi->SqlStatusBar->showMessage(QString::number(FModel->RecordCount()) + " record(s)  " +
                                           Seconds() + " second(s)");
    });
}

void TSqlForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Focus goes to the editor each time the window is shown.
    FUi->edtSql->setFocus();
}

TPanDBGrid* TSqlForm::Grid() const {
    return FUi->SqlGrid;
}

bool TSqlForm::ShowsGrid() const {
    return FUi->stkResult->currentWidget() == FUi->pnlGrid;
}

QString TSqlForm::InfoText() const {
    return FUi->memInfo->toPlainText();
}

QString TSqlForm::StatusText() const {
    return FUi->SqlStatusBar->currentMessage();
}

void TSqlForm::SetChooseFile(TChooseFile choose) {
    // The chooser is shared, so this changes it for every SQL window, not just this one.
    ChooseFileHook() = std::move(choose);
}

bool TSqlForm::LoadFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TUiMessages::Show(this, "Cannot open \"" + fileName + "\": " + file.errorString());
        return false;
    }
    // The file is read as UTF-8, the same encoding SaveSql writes.
    FUi->edtSql->setPlainText(QString::fromUtf8(file.readAll()));
    // Only a file that was read is added to the recent list.
    TSqlMruList::Add(S(fileName));
    return true;
}

void TSqlForm::OpenSqlFile() {
    const TChooseFile& choose = ChooseFileHook();
    const QString file = choose
                             ? choose(this, "Open Sql File", false)
                             : QFileDialog::getOpenFileName(this, "Open Sql File", {}, kSqlFilter);
    if (!file.isEmpty())
        LoadFile(file);
}

bool TSqlForm::SaveSql() {
    // An empty editor returns false without asking for a file.
    if (FUi->edtSql->toPlainText().isEmpty())
        return false;
    const TChooseFile& choose = ChooseFileHook();
    QString fileName = choose ? choose(this, "Save Sql", true)
                              : QFileDialog::getSaveFileName(this, "Save Sql", {}, kSqlFilter);
    if (fileName.isEmpty())
        return false;
    // A name without an extension gets ".sql"; a name with any other extension is kept as it is.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += ".sql";
    QFile file(fileName);
    // Failing to open, write or flush all produce one message with the file's error string, and
    // the recent list is left unchanged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(FUi->edtSql->toPlainText().toUtf8()) < 0 || !file.flush()) {
        TUiMessages::Show(this, "Cannot save \"" + fileName + "\": " + file.errorString());
        return false;
    }
    file.close();
    TSqlMruList::Add(S(fileName));
    TUiMessages::Show(this, "Sql File \"" + fileName + "\" Saved");
    return true;
}

void TSqlForm::ChooseFont() {
    bool chosen = false;
    // The dialog starts from the grid's font; a cancelled dialog changes nothing.
    const QFont font = QFontDialog::getFont(&chosen, FUi->SqlGrid->font(), this);
    if (!chosen)
        return;
    FUi->SqlGrid->setFont(font);
    // The row height is set again with the constructor's formula, and the indicator is refitted
    // for the new pixel size.
    FUi->SqlGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 6);
    FUi->SqlGrid->FitIndicator();
}

void TSqlForm::CellClicked(int record, int column) {
    // Only memo columns open a viewer. The text is read from FModel, the source, so a pending edit
    // of the cell is not what the viewer shows.
    const TFieldType type = FModel->ColumnType(column);
    if (!IsMemoFieldType(type))
        return;
    const QString text = FModel->data(FModel->index(record, column)).toString();
    auto* viewer = TTextViewerForm::ForText(this, text);
    // The viewer frees itself when closed; nothing else keeps it.
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->show();
}

void TSqlForm::CopyGrid() {
    const TDBGridSelectOptions selection = FUi->SqlGrid->Selection();
    // Nothing happens without rows, or before any click has chosen a selection mode.
    if (FModel->rowCount() == 0 || selection.Mode == TDBGridSelectOptions::None)
        return;
    // The reply restores the wait cursor on both the error path and the success path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PostFor(
        *FWorker, this,
        [connection = &FConnection, sql = FModel->Sql(), selection,
         record = FUi->SqlGrid->CurrentRecord()] {
            return GridCopyText(*connection, sql, selection, record);
        },
        [this](const QString& text, const std::string& error) {
            QApplication::restoreOverrideCursor();
            // An error goes to the status bar and leaves the clipboard as it was.
            if (!error.empty()) {
                FUi->SqlStatusBar->showMessage(Q(error));
                return;
            }
            QApplication::clipboard()->setText(text);
            emit Copied(text);
        });
}

void TSqlForm::PasteGrid() {
    const TDBGridSelectOptions& selection = FUi->SqlGrid->Selection();
    const int record = FUi->SqlGrid->CurrentRecord();
    // Only OneColumn and OneCell selections set a column, so pasting after a row or all selection
    // does nothing. The current record, not selection.Record, names the row.
    if (FModel->rowCount() == 0 || selection.Column < 0 || record < 0)
        return;
    if (!FEdits->Target().EditableColumn(selection.Column)) {
        // A read-only result shows, in the status bar, the reason that FindEditTarget put in
        // lblReadOnly.
        FUi->SqlStatusBar->showMessage(FUi->lblReadOnly->text());
        return;
    }
    // setData makes this a pending edit; text equal to what the cell shows adds nothing.
    FEdits->setData(FEdits->index(record, selection.Column), QApplication::clipboard()->text());
}

void TSqlForm::SetRunning(bool running) {
    FRunning = running;
    // Run and Stop are enabled opposite to each other, and the editor's cursor shows whether a run
    // is going.
    FUi->actRunSql->setEnabled(!running);
    FUi->actPause->setEnabled(running);
    if (running)
        FUi->edtSql->viewport()->setCursor(Qt::WaitCursor);
    else
        FUi->edtSql->viewport()->setCursor(Qt::IBeamCursor);
}

} // namespace tabulex::ui
