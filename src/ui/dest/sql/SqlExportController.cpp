/*
 * Drives the SQL options page: target type, table, mode and update key. The view fills the type
 * list from the known dialects and keeps "Upsert" offered only where the type allows a key. It
 * shows the key controls only for Update and Upsert modes and validates them against the chosen
 * destination columns. The controller loads options in a fixed order, type before mode, so the
 * mode list is right before a saved mode is picked.
 */
#include "ui/dest/sql/SqlExportController.h"

#include "dialect/Dialects.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/sql/SqlExportOptions.h"

#include <algorithm>

namespace tabulex::ui {

void TSqlExportUIPackage::BindControls(QWidget* form) {
    cbbDBType = FindControl<QComboBox>(form, "cbbDBType");
    // Everything but the type box is optional because the folder trim deletes these controls; each
    // later use checks for null.
    edtTable = FindOptionalControl<QLineEdit>(form, "edtTable");
    cbbMode = FindOptionalControl<QComboBox>(form, "cbbMode");
    lblUpdateKey = FindOptionalControl<QLabel>(form, "lblUpdateKey");
    edtUpdateKey = FindOptionalControl<QLineEdit>(form, "edtUpdateKey");
}

namespace {
// Every dialect the SQL writer knows, by the name users know it by.
void FillDBTypes(QComboBox& combo) {
    QStringList names;
    for (const TDialect& dialect : Dialects())
        names << Q(std::string(dialect.ProviderName));
    // Sorted by the default case-sensitive order, so the list does not follow the order of
    // Dialects().
    names.sort();
    combo.addItems(names);
}
} // namespace

TSqlExportView::TSqlExportView(TSqlExportUIPackage& package, TExportController& controller)
    : FPackage(package), FController(controller) {
    FillDBTypes(*package.cbbDBType);
    HookCombo(this, package.cbbDBType);
    HookText(this, package.edtTable);
    HookCombo(this, package.cbbMode);
    HookText(this, package.edtUpdateKey);
    // The dependent controls follow even while change events are muted for loading.
    connect(package.cbbDBType, &QComboBox::currentTextChanged, this, [this] { DBTypeChanged(); });
    if (package.cbbMode)
        connect(package.cbbMode, &QComboBox::currentTextChanged, this, [this] { ModeChanged(); });
    package.cbbDBType->setCurrentIndex(-1);
    // With the empty type the key counts as allowed, so "Upsert" is added if the page lacks it.
    DBTypeChanged();
}

void TSqlExportView::DBTypeChanged() {
    const QString type = FPackage.cbbDBType->currentText().toLower();
    // Compared lowercased: "Access" or "DBF" both disallow Upsert; an empty type does not.
    FKeyAllowed = type != "access" && type != "dbf";
    if (QComboBox* mode = FPackage.cbbMode) {
        const int upsert = mode->findText("Upsert");
        // Keeps at most one "Upsert": removed when the type forbids it and appended at the end
        // again when a later type allows it.
        if (!FKeyAllowed && upsert >= 0)
            mode->removeItem(upsert);
        else if (FKeyAllowed && upsert < 0)
            mode->addItem("Upsert");
    }
    // Removing a selected "Upsert" changes the mode, so key visibility is recomputed here too.
    ModeChanged();
}

void TSqlExportView::ModeChanged() {
    // With no mode box (folder mode) the mode is empty and the key stays hidden.
    const QString mode = FPackage.cbbMode ? FPackage.cbbMode->currentText().toLower() : QString();
    // Every target's Update needs its key, Access and DBF too (they only lack Upsert).
    const bool key = mode == "update" || mode == "upsert";
    if (FPackage.lblUpdateKey)
        FPackage.lblUpdateKey->setVisible(key);
    if (FPackage.edtUpdateKey)
        FPackage.edtUpdateKey->setVisible(key);
}

void TSqlExportView::SetTableName(const QString& name) {
    if (FPackage.edtTable)
        FPackage.edtTable->setText(name);
    if (FPackage.cbbMode)
        SetComboText(FPackage.cbbMode, "Insert");
}

bool TSqlExportView::Validate() {
    if (FPackage.cbbDBType->currentText().isEmpty())
        return Reject(FPackage.cbbDBType, "Choice DB Type");
    if (FPackage.edtTable && FPackage.edtTable->text().trimmed().isEmpty())
        return Reject(FPackage.edtTable, "Input Table Name");
    const QString mode = FPackage.cbbMode ? FPackage.cbbMode->currentText().toLower() : QString();
    // Without a key edit, or in any mode but Update or Upsert, the key is not checked.
    if (!FPackage.edtUpdateKey || (mode != "update" && mode != "upsert"))
        return true;
    const std::string key = S(FPackage.edtUpdateKey->text().trimmed());
    if (key.empty())
        return Reject(FPackage.edtUpdateKey, "Input Update Key");
    // Only checked when the controller provides the column list. The match is exact and
    // case-sensitive, so key "id" fails against column "ID".
    if (FController.IncludedDestColumns) {
        std::vector<std::string> columns = FController.IncludedDestColumns();
        if (std::find(columns.begin(), columns.end(), key) == columns.end())
            return Reject(FPackage.edtUpdateKey,
                          "The update key Must in selected Destination Columns");
    }
    return true;
}

std::unique_ptr<TSqlExportView> TSqlExportController::NewView(TSqlExportUIPackage& package) {
    // Overridden so the view gets the controller, which Validate needs for the destination
    // columns.
    return std::make_unique<TSqlExportView>(package, *this);
}

void TSqlExportController::LoadOptions() {
    auto& package = Pack();
    View()->DisableEvents();
    SetComboText(package.cbbDBType, Q(Opts().DestDBType));
    // Muted boxes tell nobody: the dependent controls are set here.
    TypedView().DBTypeChanged();
    if (package.edtTable)
        package.edtTable->setText(Q(Opts().DestTable));
    if (package.cbbMode)
        SetComboText(package.cbbMode, Q(Opts().DestMode.empty() ? "Insert" : Opts().DestMode));
    // Run after the mode is set so the key controls show for the loaded mode.
    TypedView().ModeChanged();
    if (package.edtUpdateKey)
        package.edtUpdateKey->setText(Q(Opts().DestUpdateKey));
    View()->EnableEvents();
}

void TSqlExportController::SaveOptions() {
    auto& package = Pack();
    Opts().DestDBType = S(package.cbbDBType->currentText());
    if (package.edtTable)
        Opts().DestTable = S(package.edtTable->text().trimmed());
    if (package.cbbMode)
        Opts().DestMode = S(package.cbbMode->currentText());
    if (package.edtUpdateKey)
        Opts().DestUpdateKey =
            package.edtUpdateKey->isVisibleTo(package.edtUpdateKey->parentWidget())
                ? S(package.edtUpdateKey->text().trimmed())
                : std::string();
}

void TSqlExportController::SourceItemChanged(TSourceOptions& source) {
    // Also resets the mode to "Insert", so a new source item drops an Update or Upsert choice.
    TypedView().SetTableName(Q(SourceItemName(source)));
}

} // namespace tabulex::ui
