/*
 * Two wizard pages for a source set of many items. TSchemaChoiceController lists a schema's tables
 * on the database worker into a checkable grid and stores the schema, the "show views" flag and
 * the checked tables in the set's schema choice options. Its ReadFirstItem applies those values on
 * the worker and reads the first item's columns. TNToNItemMapController fills its grid from the
 * set's item list, which must first be given through SetSourceSet. It saves which rows are
 * included into the item map and back into the set's SelectedItems, and after a run it shows each
 * item's grade and rows. The anonymous helpers build grid cells and read or set the check column
 * for both grids.
 */
#include "ui/pages/SetControllers.h"

#include "source/SourceOptions.h"
#include "source/SourceSetChoiceOptions.h"
#include "source/SourceSetOptions.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/pages/PageHooks.h"
#include "ui/pages/SourceGrid.h"
#include "ui/run/DbWorker.h"
#include "writer/dest/ItemMapOptions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <algorithm>

namespace tabulex::ui {

namespace {

// A linear search. Fill and LoadOptions call it once per row.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The cell has no ItemIsEditable flag, so only its check state can change. Once setItem is called,
// the grid owns the new item.
QTableWidgetItem* CheckItem(bool on) {
    auto* item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    return item;
}

// A read-only text cell. The grid owns it once it is set.
QTableWidgetItem* TextItem(const std::string& text) {
    auto* item = new QTableWidgetItem(Q(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

//! The names of the rows whose check column is checked.
std::vector<std::string> Checked(const QTableWidget* grid, int checkColumn, int nameColumn) {
    // Rows without a cell in the check column are skipped. Every checked row must have a cell in
    // the name column.
    std::vector<std::string> names;
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, checkColumn) && grid->item(r, checkColumn)->checkState() == Qt::Checked)
            names.push_back(S(grid->item(r, nameColumn)->text()));
    return names;
}

// Rows without a cell in the column are left as they are.
void SetAllChecks(QTableWidget* grid, int column, bool on) {
    for (int r = 0; r < grid->rowCount(); ++r)
        if (QTableWidgetItem* item = grid->item(r, column))
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

} // namespace

void TSchemaChoiceUIPackage::BindControls(QWidget* form) {
    // The schema label is optional; all other controls are required.
    lblSchema = FindOptionalControl<QLabel>(form, "lblSchema");
    cbbSourceSchema = FindControl<QComboBox>(form, "cbbSourceSchema");
    chkShowViews = FindControl<QCheckBox>(form, "chkShowViews");
    grdTableList = FindControl<QTableWidget>(form, "grdTableList");
    btnSelectAll = FindControl<QPushButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QPushButton>(form, "btnSelectNone");
}

TSchemaChoiceUIPackage& TSchemaChoiceController::Package() const {
    return CheckedCast<TSchemaChoiceUIPackage>(FPackage, "TUIPackage", "TSchemaChoiceUIPackage");
}

// The options must be an N-item source set whose choice is a schema choice. FSet and FChoice point
// into it for later loads, saves and reads.
void TSchemaChoiceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FSet = &CheckedCast<TNItemSourceSetOptions>(options, "TSourceSetOptions",
                                                "TNItemSourceSetOptions");
    FChoice = &CheckedCast<TSchemaChoiceOptions>(&FSet->Choice(), "TSourceSetChoiceOptions",
                                                 "TSchemaChoiceOptions");
}

void TSchemaChoiceController::InitUI() {
    auto view = std::make_unique<TPageView>();
    TSchemaChoiceUIPackage& p = Package();
    QTableWidget* grid = p.grdTableList;
    // Column 0 holds the check and column 1 the table name. CheckedItems, CheckAll and LoadOptions
    // rely on these indexes.
    grid->setColumnCount(2);
    grid->setHorizontalHeaderLabels({"Include", "Table"});
    grid->setColumnWidth(0, 60);
    grid->setColumnWidth(1, 240);
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Leaving the page is refused while no table is checked.
    view->Check = [this] {
        if (CheckedItems().empty())
            return View()->Reject(Package().grdTableList, "Please select items.");
        return true;
    };
    view->RegisterEvent(p.cbbSourceSchema, "OnChange");
    view->RegisterEvent(p.chkShowViews, "OnClick");
    // A change of schema or of the views flag relists the tables.
    QObject::connect(p.cbbSourceSchema, &QComboBox::currentTextChanged, view.get(),
                     [this] { SchemaChanged(); });
    QObject::connect(p.chkShowViews, &QCheckBox::toggled, view.get(), [this] { SchemaChanged(); });
    QObject::connect(p.btnSelectAll, &QPushButton::clicked, view.get(), [this] { CheckAll(true); });
    QObject::connect(p.btnSelectNone, &QPushButton::clicked, view.get(),
                     [this] { CheckAll(false); });
    SetView(std::move(view));
}

void TSchemaChoiceController::CheckAll(bool on) {
    SetAllChecks(Package().grdTableList, 0, on);
}

void TSchemaChoiceController::ShowItems(const std::vector<std::string>& items) {
    QTableWidget* grid = Package().grdTableList;
    // Shrinking to zero rows first drops every cell of the previous listing. Each new row then
    // starts checked.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < static_cast<int>(items.size()); ++r) {
        grid->setItem(r, 0, CheckItem(true));
        grid->setItem(r, 1, TextItem(items[static_cast<std::size_t>(r)]));
    }
}

void TSchemaChoiceController::LoadOptions() {
    TSchemaChoiceUIPackage& p = Package();
    // The saved schema and flag are copied, so the callback applies the values as they were when
    // the load was posted.
    const std::string schema = FChoice->SchemaOptions.SourceSchema;
    const bool showViews = FChoice->SchemaOptions.ShowViews;
    PostSavedSchemaListing(*Worker, View(), p.grdTableList, schema, showViews,
                           [this, schema, showViews](const TSchemaListing& listing) {
                               TSchemaChoiceUIPackage& p = Package();
                               // The controls are set from saved values between DisableEvents and
                               // EnableEvents, so these changes are not treated as the user's
                               // edits.
                               View()->DisableEvents();
                               ShowSchemaListing(p.cbbSourceSchema, p.lblSchema, listing, schema);
                               p.chkShowViews->setChecked(showViews);
                               ShowItems(listing.Items);
                               // A new session starts with every table checked; a loaded one with
                               // its own choice.
                               const auto& saved = FChoice->ItemsOptions.SelectedItems;
                               // Example: a saved list {"A"} on a listing of A, B and C leaves
                               // only A checked. A saved name that is not listed matches no row
                               // and is dropped. An empty saved list leaves every row checked.
                               if (!saved.empty())
                                   for (int r = 0; r < p.grdTableList->rowCount(); ++r)
                                       p.grdTableList->item(r, 0)->setCheckState(
                                           Contains(saved, S(p.grdTableList->item(r, 1)->text()))
                                               ? Qt::Checked
                                               : Qt::Unchecked);
                               View()->EnableEvents();
                           });
}

// Writes straight into the options on the UI side, unlike ReadFirstItem, which writes on the
// worker.
void TSchemaChoiceController::SaveOptions() {
    TSchemaChoiceUIPackage& p = Package();
    FChoice->SchemaOptions.SourceSchema = ChosenSchema(p.cbbSourceSchema);
    FChoice->SchemaOptions.ShowViews = p.chkShowViews->isChecked();
    FChoice->ItemsOptions.SelectedItems = CheckedItems();
}

std::vector<std::string> TSchemaChoiceController::CheckedItems() const {
    return Checked(Package().grdTableList, 0, 1);
}

void TSchemaChoiceController::SchemaChanged() {
    TSchemaChoiceUIPackage& p = Package();
    // A relisting replaces every row, so earlier checks are lost and every table starts checked
    // again.
    PostSchemaListing(*Worker, View(), p.cbbSourceSchema, p.chkShowViews->isChecked(),
                      [this](const TSchemaListing& listing) { ShowItems(listing.Items); });
}

// The control values are read now, on the UI side, and copied into the task. Only the option
// pointers are shared with the worker.
void TSchemaChoiceController::ReadFirstItem(std::function<void(const std::string& error)> done) {
    TNItemSourceSetOptions* set = FSet;
    TSchemaChoiceOptions* choice = FChoice;
    TSchemaChoiceUIPackage& p = Package();
    // The page's values go into the options on the worker, after any listing still running.
    Worker->Post(
        [set, choice, schema = ChosenSchema(p.cbbSourceSchema),
         showViews = p.chkShowViews->isChecked(), items = CheckedItems()] {
            choice->SchemaOptions.SourceSchema = schema;
            choice->SchemaOptions.ShowViews = showViews;
            choice->ItemsOptions.SelectedItems = items;
            // The set is configured for item 0 before the column read, so the read uses the first
            // item's source options.
            set->ConfigItem(0);
            set->SourceOptions().ReadSourceColumns();
        },
        View(), std::move(done));
}

// --- item map ---

void TItemMapUIPackage::BindControls(QWidget* form) {
    // All three controls are required.
    grdTables = FindControl<QTableWidget>(form, "grdTables");
    btnSelectAll = FindControl<QPushButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QPushButton>(form, "btnSelectNone");
}

TItemMapUIPackage& TNToNItemMapController::Package() const {
    return CheckedCast<TItemMapUIPackage>(FPackage, "TUIPackage", "TItemMapUIPackage");
}

void TNToNItemMapController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    // FSet is not derived from these options; it comes only from SetSourceSet.
    FMap = &CheckedCast<TNToNItemMapOptions>(options, "TItemMapOptions", "TNToNItemMapOptions");
}

void TNToNItemMapController::InitUI() {
    auto view = std::make_unique<TPageView>();
    TItemMapUIPackage& p = Package();
    QTableWidget* grid = p.grdTables;
    // The columns follow the enum order from Include to Rows. ColumnCount is their number, 6.
    grid->setColumnCount(ColumnCount);
    grid->setHorizontalHeaderLabels(
        {"Include", "Source Item", "Destination Item", "Fields", "Result", "Rows"});
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setColumnWidth(Include, 60);
    // Table sources are chosen on the source set page; file destinations are named after
    // their tables: the columns that would repeat that are hidden and their room shared.
    grid->setColumnHidden(Include, true);
    grid->setColumnHidden(DestItem, true);
    grid->setColumnHidden(Fields, true);
    grid->setColumnHidden(Result, true);
    grid->setColumnHidden(Rows, true);
    // The source column stretches over the room that the hidden columns leave.
    grid->horizontalHeader()->setSectionResizeMode(SourceItem, QHeaderView::Stretch);
    // The select buttons are hidden along with the Include column but stay connected.
    p.btnSelectAll->hide();
    p.btnSelectNone->hide();
    QObject::connect(p.btnSelectAll, &QPushButton::clicked, view.get(),
                     [this] { SetAllChecks(Package().grdTables, Include, true); });
    QObject::connect(p.btnSelectNone, &QPushButton::clicked, view.get(),
                     [this] { SetAllChecks(Package().grdTables, Include, false); });
    // With Include hidden, rows are checked only through LoadOptions or SourceChanged. Example: a
    // loaded map with no selected items leaves every row unchecked, and the page refuses to go on.
    view->Check = [this] {
        if (Checked(Package().grdTables, Include, SourceItem).empty())
            return View()->Reject(Package().grdTables, "please select items");
        return true;
    };
    SetView(std::move(view));
}

void TNToNItemMapController::Fill(const std::vector<std::string>& items,
                                  const std::vector<std::string>& included) {
    QTableWidget* grid = Package().grdTables;
    // Shrinking to zero rows first drops the cells and cell widgets of the previous fill.
    grid->setRowCount(0);
    grid->setRowCount(static_cast<int>(items.size()));
    for (int r = 0; r < static_cast<int>(items.size()); ++r) {
        const std::string& name = items[static_cast<std::size_t>(r)];
        // A row starts checked only when its name is in included.
        grid->setItem(r, Include, CheckItem(Contains(included, name)));
        // The cell's label shows the name; the item keeps it for saving, unpainted.
        QTableWidgetItem* source = TextItem(name);
        source->setForeground(Qt::transparent);
        grid->setItem(r, SourceItem, source);
        // The row's "..." shows the table's rows in the data viewer.
        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(4, 0, 0, 0);
        layout->addWidget(new QLabel(Q(name)), 1);
        auto* button = new QToolButton;
        button->setText("...");
        // The object name carries the row index, e.g. btnView_2 for the third row.
        button->setObjectName("btnView_" + QString::number(r));
        layout->addWidget(button);
        // The name is captured by value because the lambda outlives this loop.
        QObject::connect(button, &QToolButton::clicked, View(), [this, name] { ViewItem(name); });
        grid->setCellWidget(r, SourceItem, cell);
        grid->setItem(r, DestItem, TextItem(name));
    }
}

// Results are matched to rows by item name, and the first match wins. A row whose item did not run
// gets empty Result and Rows cells.
void TNToNItemMapController::RunFinished(const std::vector<TItemRunResult>& results) {
    QTableWidget* grid = Package().grdTables;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const std::string name = S(grid->item(r, SourceItem)->text());
        auto found =
            std::find_if(results.begin(), results.end(),
                         [&](const TItemRunResult& result) { return result.Item == name; });
        const bool ran = found != results.end();
        grid->setItem(r, Result, TextItem(ran ? found->Grade : std::string()));
        grid->setItem(r, Rows, TextItem(ran ? std::to_string(found->Rows) : std::string()));
    }
    // From here on, both columns stay shown.
    grid->setColumnHidden(Result, false);
    grid->setColumnHidden(Rows, false);
}

// Each closing bracket is doubled so the name stays a single bracketed identifier. Example: a]b
// gives "select * from [a]]b]".
void TNToNItemMapController::ViewItem(const std::string& item) {
    std::string quoted;
    for (char c : item)
        quoted += c == ']' ? std::string("]]") : std::string(1, c);
    TPageHooks::ViewData(Package().grdTables->window(), "select * from [" + quoted + "]");
}

// The argument is unused. The item list doubles as the included list, so every row starts checked.
void TNToNItemMapController::SourceChanged(TSourceOptions*) {
    if (!FSet)
        return;
    const auto& items = FSet->Choice().Items();
    // Both arguments are the same list, so Contains finds every name and every row starts checked.
    Fill(items, items);
}

void TNToNItemMapController::LoadOptions() {
    if (!FSet)
        return;
    // Only map items marked Selected count as included. Listed items missing from the map start
    // unchecked.
    std::vector<std::string> included;
    for (const TItemMapItem& item : FMap->Items())
        if (item.Selected)
            included.push_back(item.SourceName);
    Fill(FSet->Choice().Items(), included);
}

void TNToNItemMapController::SaveOptions() {
    QTableWidget* grid = Package().grdTables;
    // Before the source set was chosen the grid is empty and says nothing about the items.
    if (grid->rowCount() == 0)
        return;
    // Each row keeps its include flag and source name; the third member is left empty.
    TItemMapItems items;
    for (int r = 0; r < grid->rowCount(); ++r)
        items.push_back({grid->item(r, Include)->checkState() == Qt::Checked,
                         S(grid->item(r, SourceItem)->text()),
                         {}});
    // The map's item list is replaced as a whole by the grid's rows.
    FMap->Items() = items;
    // The file keeps one list of items, which the source set writes.
    if (FSet) {
        auto& choice = static_cast<TSchemaChoiceOptions&>(FSet->Choice());
        // The checked rows, in grid order, become the set's SelectedItems.
        choice.ItemsOptions.SelectedItems = Checked(grid, Include, SourceItem);
    }
}

} // namespace tabulex::ui
