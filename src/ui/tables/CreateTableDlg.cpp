/*
 * Runs the Create Table dialog, which has two grids: one row per column and one row per index.
 * Their cells hold text items and check items, and their type cells hold combo boxes set as cell
 * widgets. The table creator supplies the data types, which grid columns are shown and whether
 * indexes are allowed. TableInfo reads the grids back into a TTableInfo that ShowSql and Ok pass
 * on, while Fill goes the other way by inserting a row and then setting its cells. In view-only
 * mode editing is turned off and OK only accepts.
 */
#include "ui/tables/CreateTableDlg.h"

#include "platform/Strings.h"
#include "source/TableCreator.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/SqlHighlighter.h"
#include "ui_TCreateTableDlg.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>

namespace tabulex::ui {

namespace {

// This is entry 0 of the Field Type box, so any index above 0 is a real data type.
constexpr const char* kAutoDetect = "Auto Detect";
//! The type a row would have without the Field Type box's choice.
constexpr const char* kSuggested = "suggestedType";

// The flags leave out ItemIsEditable, so the cell can be checked but its text cannot be typed.
QTableWidgetItem* CheckItem(bool checked) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

//! Removes the grid's selected row, or says to select one.
void DeleteSelectedRow(QTableWidget& grid, const char* unselected) {
    // Both a current row and a selection are required, so a current row alone does not delete
    // anything.
    if (grid.currentRow() < 0 || grid.selectedItems().isEmpty()) {
        TUiMessages::Show(grid.window(), unselected);
        return;
    }
    grid.removeRow(grid.currentRow());
}

} // namespace

TCreateTableDlg::TCreateTableDlg(TTableCreator& creator, bool viewOnly, QWidget* parent)
    : QDialog(parent), FUi(std::make_unique<Ui::TCreateTableDlg>()), FCreator(creator),
      FViewOnly(viewOnly) {
    // setupUi must run first, because every later step reaches its widgets through FUi.
    FUi->setupUi(this);
    FUi->synSql->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // No pointer to the highlighter is kept; it stays attached to the SQL editor's document.
    new TSqlHighlighter(FUi->synSql->document());
    // Auto Detect must come first so that the creator's types start at index 1.
    FUi->cbbFieldTypeMode->addItem(kAutoDetect);
    for (const std::string& type : FCreator.DataTypes)
        FUi->cbbFieldTypeMode->addItem(Q(type));
    // The empty list keeps the schema box and its label hidden until a caller supplies schemas.
    SetSchemas({}, {});
    // BuildGrids sets the column counts, so it must run before any InsertColumn or Fill.
    BuildGrids();
    BuildViewButton();
    connect(FUi->cbbFieldTypeMode, &QComboBox::activated, this, &TCreateTableDlg::FieldTypeChosen);
    connect(FUi->btnInsertColumn, &QPushButton::clicked, this, &TCreateTableDlg::InsertColumn);
    connect(FUi->btnDeleteColumn, &QPushButton::clicked, this, &TCreateTableDlg::DeleteColumn);
    connect(FUi->btnInsertIndex, &QPushButton::clicked, this, &TCreateTableDlg::InsertIndex);
    connect(FUi->btnDeleteIndex, &QPushButton::clicked, this, &TCreateTableDlg::DeleteIndex);
    connect(FUi->OKBtn, &QPushButton::clicked, this, &TCreateTableDlg::Ok);
    connect(FUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // In view-only mode the row buttons are hidden here, the grids lose their edit triggers in
    // BuildGrids, and the row combo boxes are disabled as they are inserted.
    for (QWidget* edit : std::initializer_list<QWidget*>{FUi->btnInsertColumn, FUi->btnDeleteColumn,
                                                         FUi->btnInsertIndex, FUi->btnDeleteIndex})
        edit->setVisible(!FViewOnly);
    FUi->edtTableName->setReadOnly(FViewOnly);
    FUi->cbbFieldTypeMode->setEnabled(!FViewOnly);
    if (FViewOnly)
        FUi->CancelBtn->hide();
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::BuildGrids() {
    QTableWidget* columns = FUi->grdColumns;
    // Six columns, with the headers in the same order as the TColumn enum.
    columns->setColumnCount(6);
    columns->setHorizontalHeaderLabels(
        {"Field Name", "Data Type", "Default ", "Not Null", "Primary Key", "Auto Increament"});
    // These columns are hidden, not removed, so the enum indexes stay valid and TableInfo still
    // reads them.
    columns->setColumnHidden(colDefault, !FCreator.ShowsDefault);
    columns->setColumnHidden(colAutoIncrement, !FCreator.ShowsAutoIncrement);
    columns->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
    columns->setColumnWidth(colType, 140);
    columns->setSelectionBehavior(QAbstractItemView::SelectRows);
    columns->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only unchecking Not Null clears Primary Key and Auto Increment; checking it changes nothing.
    // Changes made inside a QSignalBlocker never reach this handler.
    connect(columns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == colNotNull && item->checkState() == Qt::Unchecked)
            NotNullChanged(item->row());
    });
    QTableWidget* indexes = FUi->grdIndexes;
    indexes->setColumnCount(3);
    indexes->setHorizontalHeaderLabels({"Index Name", "Columns", "Index Type"});
    indexes->horizontalHeader()->setSectionResizeMode(idxColumns, QHeaderView::Stretch);
    indexes->setSelectionBehavior(QAbstractItemView::SelectRows);
    indexes->setSelectionMode(QAbstractItemView::SingleSelection);
    // The index grid stays in place with no rows, so ValidateIndexes passes and TableInfo adds no
    // indexes unless Fill inserts rows.
    if (!FCreator.AllowsIndexes)
        FUi->pgcDesign->removeTab(FUi->pgcDesign->indexOf(FUi->tabIndexes));
    if (FViewOnly)
        for (QTableWidget* grid : {columns, indexes})
            grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TCreateTableDlg::BuildViewButton() {
    auto* menu = new QMenu(this);
    QAction* sql = menu->addAction("View SQL");
    QAction* form = menu->addAction("View Form");
    sql->setObjectName("actViewSql");
    form->setObjectName("actViewForm");
    connect(sql, &QAction::triggered, this, [this] { ShowSql(true); });
    connect(form, &QAction::triggered, this, [this] { ShowSql(false); });
    FUi->btnChangeView->setMenu(menu);
    // Clicking the main part of the button toggles the view: it shows the SQL when the form is
    // current, and the form otherwise.
    connect(FUi->btnChangeView, &QToolButton::clicked, this,
            [this] { ShowSql(FUi->stkView->currentWidget() != FUi->synSql); });
}

void TCreateTableDlg::ShowSql(bool sql) {
    if (sql) {
        // The SQL is built from the grids as they are now, without Validate, so the text follows
        // whatever the form holds.
        FCreator.Build(TableInfo());
        FUi->synSql->setPlainText(Q(FCreator.SqlText()));
        FUi->stkView->setCurrentWidget(FUi->synSql);
    } else {
        FUi->stkView->setCurrentWidget(FUi->pgcDesign);
    }
    FUi->btnChangeView->setText(sql ? "View SQL" : "View Form");
}

void TCreateTableDlg::SetSchemas(const std::vector<std::string>& schemas,
                                 const std::string& current) {
    FUi->cbbSchema->clear();
    for (const std::string& schema : schemas)
        FUi->cbbSchema->addItem(Q(schema));
    SetComboText(FUi->cbbSchema, Q(current));
    // TableInfo sends a schema only while this box is not hidden.
    FUi->cbbSchema->setVisible(!schemas.empty());
    FUi->lblSchema->setVisible(!schemas.empty());
}

// Gives null when the cell holds no widget or holds a widget that is not a combo box.
QComboBox* TCreateTableDlg::TypeBox(int row) const {
    return qobject_cast<QComboBox*>(FUi->grdColumns->cellWidget(row, colType));
}

QComboBox* TCreateTableDlg::KindBox(int row) const {
    return qobject_cast<QComboBox*>(FUi->grdIndexes->cellWidget(row, idxType));
}

QString TCreateTableDlg::Cell(const QTableWidget* grid, int row, int column) const {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

bool TCreateTableDlg::Checked(int row, int column) const {
    const QTableWidgetItem* item = FUi->grdColumns->item(row, column);
    return item && item->checkState() == Qt::Checked;
}

int TCreateTableDlg::InsertColumn() {
    QTableWidget* grid = FUi->grdColumns;
    // The new row goes after the current row: with 3 rows and row 1 current, it lands at row 2. A
    // current row of -1 puts it first.
    const int row = grid->rowCount() == 0 ? 0 : grid->currentRow() + 1;
    // Blocking signals stops the new unchecked Not Null item from reaching the itemChanged handler
    // while the row is being built.
    const QSignalBlocker quiet(grid);
    grid->insertRow(row);
    grid->setItem(row, colName, new QTableWidgetItem);
    grid->setItem(row, colDefault, new QTableWidgetItem);
    auto* types = new QComboBox;
    for (const std::string& type : FCreator.DataTypes)
        types->addItem(Q(type));
    // A real type chosen in the Field Type box applies to the new row; otherwise the row gets the
    // creator's default type. kSuggested always records that default, so choosing Auto Detect
    // later brings it back.
    const QString chosen = FUi->cbbFieldTypeMode->currentIndex() > 0
                               ? FUi->cbbFieldTypeMode->currentText()
                               : Q(FCreator.DefaultDataType);
    types->setProperty(kSuggested, Q(FCreator.DefaultDataType));
    SetComboText(types, chosen);
    types->setEnabled(!FViewOnly);
    grid->setCellWidget(row, colType, types);
    // The Auto Increment item is created even when its column is hidden, because TableInfo reads
    // it on every row.
    for (int column : {colNotNull, colPrimaryKey, colAutoIncrement})
        grid->setItem(row, column, CheckItem(false));
    // Making the new row current means the next insert goes after it.
    grid->setCurrentCell(row, colName);
    return row;
}

void TCreateTableDlg::DeleteColumn() {
    DeleteSelectedRow(*FUi->grdColumns, "Please select the COLUMN you want to delete.");
}

int TCreateTableDlg::InsertIndex() {
    QTableWidget* grid = FUi->grdIndexes;
    // Index rows are placed by the same rule as column rows.
    const int row = grid->rowCount() == 0 ? 0 : grid->currentRow() + 1;
    grid->insertRow(row);
    grid->setItem(row, idxName, new QTableWidgetItem);
    grid->setItem(row, idxColumns, new QTableWidgetItem);
    auto* kinds = new QComboBox;
    kinds->addItems({"UNIQUE", "NON_UNIQUE"});
    kinds->setEnabled(!FViewOnly);
    grid->setCellWidget(row, idxType, kinds);
    grid->setCurrentCell(row, idxName);
    return row;
}

void TCreateTableDlg::DeleteIndex() {
    DeleteSelectedRow(*FUi->grdIndexes, "Please select the INDEX you want to delete.");
}

void TCreateTableDlg::SetColumn(int row, const QString& name, const QString& type, bool notNull,
                                bool key) {
    QTableWidget* grid = FUi->grdColumns;
    const QSignalBlocker quiet(grid);
    // The row must come from InsertColumn, because its items are used without a null check.
    grid->item(row, colName)->setText(name);
    if (QComboBox* types = TypeBox(row)) {
        // A type missing from the list, matched without regard to case, is added so that a
        // structure read from the database can be shown. Making it the suggested type lets Auto
        // Detect restore it.
        if (types->findText(type, Qt::MatchFixedString) < 0)
            types->addItem(type);
        SetComboText(types, type);
        types->setProperty(kSuggested, type);
    }
    grid->item(row, colNotNull)->setCheckState(notNull ? Qt::Checked : Qt::Unchecked);
    grid->item(row, colPrimaryKey)->setCheckState(key ? Qt::Checked : Qt::Unchecked);
}

void TCreateTableDlg::SetIndex(int row, const QString& name, const QString& columns,
                               const QString& kind) {
    FUi->grdIndexes->item(row, idxName)->setText(name);
    FUi->grdIndexes->item(row, idxColumns)->setText(columns);
    SetComboText(KindBox(row), kind);
}

void TCreateTableDlg::NotNullChanged(int row) {
    // A key or an autonumber column cannot hold Null.
    const QSignalBlocker quiet(FUi->grdColumns);
    for (int column : {colPrimaryKey, colAutoIncrement})
        if (QTableWidgetItem* item = FUi->grdColumns->item(row, column))
            item->setCheckState(Qt::Unchecked);
}

// Index 0 restores each row's suggested type. Any other index forces that type on every row,
// including rows whose type the user picked by hand.
void TCreateTableDlg::FieldTypeChosen(int index) {
    for (int row = 0; row < FUi->grdColumns->rowCount(); ++row)
        if (QComboBox* types = TypeBox(row))
            SetComboText(types, index == 0 ? types->property(kSuggested).toString()
                                           : FUi->cbbFieldTypeMode->itemText(index));
}

void TCreateTableDlg::Fill(const TTableInfo& info) {
    FUi->edtTableName->setText(Q(info.TableName));
    for (const std::string& column : info.ColumnNames) {
        const int row = FUi->grdColumns->rowCount();
        // Making the last row current makes InsertColumn append, so the new row equals row. With 2
        // rows, row 1 is current and the new row lands at 2. With no rows, the empty-grid rule
        // gives 0.
        FUi->grdColumns->setCurrentCell(row - 1, colName);
        InsertColumn();
        // A Nullables value of "False" checks Not Null, and a PrimaryKeys value of "True" checks
        // the key. Any other text, including an empty one, leaves the box unchecked.
        SetColumn(row, Q(FCreator.CleanName(column, true)), Q(info.ColumnTypes.Value(column)),
                  SameText(info.Nullables.Value(column), "False"),
                  SameText(info.PrimaryKeys.Value(column), "True"));
    }
    for (const auto& [index, columns] : info.IndexColumns.Entries()) {
        const int row = FUi->grdIndexes->rowCount();
        FUi->grdIndexes->setCurrentCell(row - 1, idxName);
        InsertIndex();
        QStringList cleaned;
        // Each name in the comma list is trimmed and cleaned, then the list is rejoined without
        // spaces, so "a, b" becomes "a,b" when CleanName leaves the names unchanged.
        for (const QString& column : Q(columns).split(','))
            cleaned << Q(FCreator.CleanName(S(column.trimmed()), true));
        SetIndex(row, Q(index), cleaned.join(','), Q(info.IndexKinds.Value(index)));
    }
}

TTableInfo TCreateTableDlg::TableInfo() const {
    TTableInfo info;
    // isHidden reports the box's own hidden state, so the check works even before the dialog is
    // shown.
    info.Schema = S(!FUi->cbbSchema->isHidden() ? FUi->cbbSchema->currentText() : QString());
    info.TableName = std::string(Trim(S(FUi->edtTableName->text())));
    for (int row = 0; row < FUi->grdColumns->rowCount(); ++row) {
        const std::string name(Trim(S(Cell(FUi->grdColumns, row, colName))));
        info.ColumnNames.push_back(name);
        info.ColumnTypes.Set(name, S(TypeBox(row) ? TypeBox(row)->currentText() : QString()));
        // Not Null is stored inverted, as "False" in Nullables.
        info.Nullables.Set(name, Checked(row, colNotNull) ? "False" : "True");
        // Only checked boxes add an entry; Defaults gets an entry for every row, even an empty
        // one.
        if (Checked(row, colPrimaryKey))
            info.PrimaryKeys.Set(name, "True");
        if (Checked(row, colAutoIncrement))
            info.AutoIncrements.Set(name, "True");
        info.Defaults.Set(name, S(Cell(FUi->grdColumns, row, colDefault)));
    }
    for (int row = 0; row < FUi->grdIndexes->rowCount(); ++row) {
        const std::string name(Trim(S(Cell(FUi->grdIndexes, row, idxName))));
        info.IndexColumns.Set(name, S(Cell(FUi->grdIndexes, row, idxColumns)));
        info.IndexKinds.Set(name, S(KindBox(row) ? KindBox(row)->currentText() : QString()));
    }
    return info;
}

void TCreateTableDlg::Ok() {
    // In view-only mode OK closes the dialog without checking the form.
    if (FViewOnly) {
        accept();
        return;
    }
    // The dialog stays open here, and the receiver of CreateRequested decides whether to close it.
    if (Validate())
        emit CreateRequested(TableInfo());
}

} // namespace tabulex::ui
