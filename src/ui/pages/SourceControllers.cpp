/*
 * Source pages for a single-item set: a table page (schema, views flag and table) and a query page
 * (SQL text), each with an optional sample grid. The shared TShowDataSourceController code works
 * through what each page supplies. ReadKey names what would be read, CapturedSave copies the
 * page's values into a closure, and Source and Grid give the options and the grid. RefreshSample
 * and EnsureRead post that closure and a column read to the database worker. FReadFor remembers
 * the key last read so that EnsureRead does not read the same source twice, and Drawn redraws the
 * grid and reports errors on the UI side.
 */
#include "ui/pages/SourceControllers.h"

#include "source/QuerySourceOptions.h"
#include "source/SourceSetOptions.h"
#include "source/TableSourceOptions.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "ui/pages/SourceGrid.h"
#include "ui/pages/SqlHighlighter.h"
#include "ui/run/DbWorker.h"

#include <algorithm>

namespace tabulex::ui {

namespace {

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Wraps the text in double quotes for messages.
QString Quoted(const std::string& text) {
    return "\"" + Q(text) + "\"";
}

// target only names the expected type in the cast.
TSourceOptions& OneSource(TDataConvertModel* options, std::string_view target) {
    auto& set = CheckedCast<TSourceSetOptions>(options, "TSourceSetOptions", target);
    return set.SourceOptions();
}

} // namespace

void TTableSourceUIPackage::BindControls(QWidget* form) {
    lblSchema = FindOptionalControl<QLabel>(form, "lblSchema");
    cbbSourceSchema = FindControl<QComboBox>(form, "cbbSourceSchema");
    chkShowViews = FindControl<QCheckBox>(form, "chkShowViews");
    cbbSourceTable = FindControl<QComboBox>(form, "cbbSourceTable");
    grdData = FindOptionalControl<QTableWidget>(form, "grdData");
}

void TQuerySourceUIPackage::BindControls(QWidget* form) {
    edtSql = FindControl<QPlainTextEdit>(form, "edtSql");
    chkWordWrap = FindOptionalControl<QCheckBox>(form, "chkWordWrap");
    btnGetFields = FindControl<QPushButton>(form, "btnGetFields");
    grdData = FindOptionalControl<QTableWidget>(form, "grdData");
}

// --- shared ---

void TShowDataSourceController::RefreshSample() {
    // FReadFor is set before the read finishes, so an EnsureRead posted behind it sees the key as
    // read. Drawn clears it again on error.
    const std::string key = ReadKey();
    FReadFor = key;
    TSourceOptions* source = &Source();
    Worker->Post(
        [source, save = CapturedSave(), read = !key.empty()] {
            save();
            if (read)
                source->ReadSourceColumns();
        },
        View(), [this](const std::string& error) { Drawn(error); });
}

void TShowDataSourceController::Drawn(const std::string& error) {
    if (!error.empty()) {
        // Clearing the key makes the next EnsureRead try the read again.
        FReadFor.clear();
        TUiMessages::Show(Grid() ? Grid()->window() : nullptr, Q(error));
    }
    // Grid may be null on pages without a sample grid. The message then has no parent window, and
    // DrawSampleGrid receives the null grid.
    DrawSampleGrid(Grid(), Source());
    DoChange(nullptr);
}

void TShowDataSourceController::EnsureRead(std::function<void(bool read)> done) {
    const std::string key = ReadKey();
    // Example: key "dbo.Orders" with FReadFor already "dbo.Orders" only saves. An empty key never
    // reads.
    const bool read = !key.empty() && key != FReadFor;
    if (read)
        FReadFor = key;
    // Behind a sample read still running, which this waits for without reading twice.
    TSourceOptions* source = &Source();
    Worker->Post(
        [source, save = CapturedSave(), read] {
            save();
            if (read)
                source->ReadSourceColumns();
        },
        View(),
        [this, source, read, done = std::move(done)](const std::string& error) {
            // The grid is redrawn only after a read or an error. done gets true only without an
            // error and with known columns.
            if (read || !error.empty())
                Drawn(error);
            done(error.empty() && !source->OriginColumnNames.empty());
        });
}

// --- table ---

TTableSourceUIPackage& TTableSourceController::Package() const {
    return CheckedCast<TTableSourceUIPackage>(FPackage, "TUIPackage", "TTableSourceUIPackage");
}

void TTableSourceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FTable = &CheckedCast<TTableSourceOptions>(&OneSource(options, "T1ItemSourceSetOptions"),
                                               "TSourceOptions", "TTableSourceOptions");
}

TSourceOptions& TTableSourceController::Source() const {
    return *FTable;
}

// Example: schema "dbo" and table "Orders" give "dbo.Orders". No table gives an empty key, which
// means there is nothing to read.
std::string TTableSourceController::ReadKey() const {
    const TTableSourceUIPackage& p = Package();
    if (p.cbbSourceTable->currentText().isEmpty())
        return {};
    return S(p.cbbSourceSchema->currentText() + "." + p.cbbSourceTable->currentText());
}

std::function<void()> TTableSourceController::CapturedSave() {
    const TTableSourceUIPackage& p = Package();
    // The values are taken from the widgets now, so the closure can later run on the worker
    // without touching them.
    return [table = FTable, schema = ChosenSchema(p.cbbSourceSchema),
            showViews = p.chkShowViews->isChecked(), name = S(p.cbbSourceTable->currentText())] {
        table->SchemaOptions.SourceSchema = schema;
        table->SchemaOptions.ShowViews = showViews;
        table->TableOptions.SourceTable = name;
    };
}

QTableWidget* TTableSourceController::Grid() const {
    return Package().grdData;
}

void TTableSourceController::InitUI() {
    auto view = std::make_unique<TPageView>();
    TTableSourceUIPackage& p = Package();
    view->Check = [this] { return Check(); };
    view->RegisterEvent(p.cbbSourceSchema, "OnChange");
    view->RegisterEvent(p.chkShowViews, "OnClick");
    view->RegisterEvent(p.cbbSourceTable, "OnChange");
    // A change of schema or of the views flag relists the tables. A change of table rereads the
    // sample.
    QObject::connect(p.cbbSourceSchema, &QComboBox::currentTextChanged, view.get(),
                     [this] { SchemaChanged(); });
    QObject::connect(p.chkShowViews, &QCheckBox::toggled, view.get(), [this] { SchemaChanged(); });
    QObject::connect(p.cbbSourceTable, &QComboBox::currentTextChanged, view.get(),
                     [this] { RefreshSample(); });
    SetView(std::move(view));
}

void TTableSourceController::LoadOptions() {
    TTableSourceUIPackage& p = Package();
    // The saved schema and flag are copied, so the callback applies the values as they were when
    // the load was posted.
    const std::string schema = FTable->SchemaOptions.SourceSchema;
    const bool showViews = FTable->SchemaOptions.ShowViews;
    PostSavedSchemaListing(*Worker, View(), p.cbbSourceTable, schema, showViews,
                           [this, schema, showViews](const TSchemaListing& listing) {
                               TTableSourceUIPackage& p = Package();
                               // The controls are set from saved values between DisableEvents and
                               // EnableEvents, so these changes are not treated as the user's
                               // edits.
                               View()->DisableEvents();
                               ShowSchemaListing(p.cbbSourceSchema, p.lblSchema, listing, schema);
                               p.chkShowViews->setChecked(showViews);
                               ShowItems(listing.Items, FTable->TableOptions.SourceTable);
                               View()->EnableEvents();
                               // A session read from a file has its sample already; the grid shows
                               // it.
                               if (!FTable->OriginColumnNames.empty())
                                   FReadFor = ReadKey();
                               // The grid shows whatever columns the options hold, which may be
                               // none.
                               DrawSampleGrid(p.grdData, *FTable);
                           });
}

void TTableSourceController::ShowItems(const std::vector<std::string>& items,
                                       const std::string& select) {
    QComboBox* box = Package().cbbSourceTable;
    box->clear();
    for (const std::string& item : items)
        box->addItem(Q(item));
    // An index of -1 leaves no table chosen. With an empty or unlisted select, the box stays blank
    // and Check refuses the page.
    box->setCurrentIndex(-1);
    if (select.empty())
        return;
    if (!Contains(items, select)) {
        // A saved table that is no longer listed is reported, and the box stays blank.
        TUiMessages::Show(box->window(), "Source DB Table: " + Quoted(select) + " not exists.");
        return;
    }
    box->setCurrentText(Q(select));
}

void TTableSourceController::SaveOptions() {
    CapturedSave()();
}

void TTableSourceController::SchemaChanged() {
    TTableSourceUIPackage& p = Package();
    PostSchemaListing(*Worker, View(), p.cbbSourceSchema, p.chkShowViews->isChecked(),
                      [this](const TSchemaListing& listing) {
                          // The current table is kept when the new listing still has it; otherwise
                          // the box is cleared. RefreshSample then saves, and it reads only if a
                          // table remains.
                          const std::string table = S(Package().cbbSourceTable->currentText());
                          View()->DisableEvents();
                          ShowItems(listing.Items,
                                    Contains(listing.Items, table) ? table : std::string());
                          View()->EnableEvents();
                          RefreshSample();
                      });
}

bool TTableSourceController::Check() {
    TTableSourceUIPackage& p = Package();
    if (p.cbbSourceTable->currentText().trimmed().isEmpty())
        return View()->Reject(p.cbbSourceTable, "choice or input table name");
    // A schema is required only when the schema box has entries, so a source without schemas
    // passes with an empty one.
    if (p.cbbSourceSchema->count() > 0 && p.cbbSourceSchema->currentText().isEmpty())
        return View()->Reject(p.cbbSourceSchema, "choice or input schema name");
    return true;
}

// --- query ---

TQuerySourceUIPackage& TQuerySourceController::Package() const {
    return CheckedCast<TQuerySourceUIPackage>(FPackage, "TUIPackage", "TQuerySourceUIPackage");
}

void TQuerySourceController::SetOptions(TDataConvertModel* options) {
    TDataConvertController::SetOptions(options);
    FQuery = &CheckedCast<TQuerySourceOptions>(&OneSource(options, "T1ItemSourceSetOptions"),
                                               "TSourceOptions", "TQuerySourceOptions");
}

TSourceOptions& TQuerySourceController::Source() const {
    return *FQuery;
}

std::string TQuerySourceController::ReadKey() const {
    return S(Package().edtSql->toPlainText().trimmed());
}

std::function<void()> TQuerySourceController::CapturedSave() {
    // The full text is saved untrimmed, while ReadKey trims it.
    return [query = FQuery, sql = S(Package().edtSql->toPlainText())] {
        query->QueryOptions.Sql = sql;
    };
}

QTableWidget* TQuerySourceController::Grid() const {
    return Package().grdData;
}

void TQuerySourceController::InitUI() {
    auto view = std::make_unique<TPageView>();
    TQuerySourceUIPackage& p = Package();
    view->Check = [this] {
        if (Package().edtSql->toPlainText().trimmed().isEmpty())
            return View()->Reject(Package().edtSql, "Please input query.");
        return true;
    };
    // The highlighter's parent is the document, which owns it.
    new TSqlHighlighter(p.edtSql->document());
    QFont font("Monospace");
    font.setStyleHint(QFont::TypeWriter);
    p.edtSql->setFont(font);
    if (p.chkWordWrap) {
        // The check box switches between wrapping at the widget's width and no wrapping.
        QObject::connect(p.chkWordWrap, &QCheckBox::toggled, p.edtSql, [edit = p.edtSql](bool on) {
            edit->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        });
    }
    view->RegisterEvent(p.edtSql, "OnChange");
    // The query is read only when Get Fields is clicked, not on each edit.
    QObject::connect(p.btnGetFields, &QPushButton::clicked, view.get(),
                     [this] { RefreshSample(); });
    SetView(std::move(view));
}

void TQuerySourceController::LoadOptions() {
    // The saved SQL is set between DisableEvents and EnableEvents, so it is not treated as the
    // user's edit.
    View()->DisableEvents();
    Package().edtSql->setPlainText(Q(FQuery->QueryOptions.Sql));
    View()->EnableEvents();
    // A session that already holds columns counts as read for its current SQL, so EnsureRead does
    // not read it again.
    if (!FQuery->OriginColumnNames.empty())
        FReadFor = ReadKey();
    DrawSampleGrid(Package().grdData, *FQuery);
}

void TQuerySourceController::SaveOptions() {
    CapturedSave()();
}

} // namespace tabulex::ui
