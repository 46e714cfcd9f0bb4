/*
 * Builds the XML, JSON and SQL format parts of the destination pages. Each view wires its controls
 * to change events and validates them. Each controller casts the shared options to its format and
 * copies them to and from the controls. Loading mutes change events, then refreshes the dependent
 * controls itself, and saving trims typed names. SetOptions must run before LoadOptions or
 * SaveOptions, which dereference the cast options, and InitUI must run before anything that reads
 * View().
 */
#include "ui/dest/ExportControllers.h"

#include "dialect/Dialects.h"
#include "ui/dest/ExcelExportController.h"
#include "ui/dest/TxtExportController.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "writer/json/JsonExportOptions.h"
#include "writer/sql/SqlExportOptions.h"
#include "writer/xml/XmlExportOptions.h"

#include <algorithm>

namespace tabulex::ui {

namespace {
template <class T>
void HookText(TDataConvertView* view, QLineEdit* edit) {
    if (!edit)
        return;
    view->RegisterEvent(edit, "OnChange");
    QObject::connect(edit, &QLineEdit::textChanged, view, [view, edit] { view->DoChange(edit); });
}

void HookCombo(TDataConvertView* view, QComboBox* box) {
    if (!box)
        return;
    view->RegisterEvent(box, "OnChange");
    QObject::connect(box, &QComboBox::currentTextChanged, view,
                     [view, box] { view->DoChange(box); });
}
} // namespace

// --- XML ---

TXmlExportView::TXmlExportView(TXmlExportUIPackage& package) : FPackage(package) {
    HookText<QLineEdit>(this, package.edtRootName);
    HookText<QLineEdit>(this, package.edtRecordName);
    HookCombo(this, package.cbbFieldNodeType);
}

bool TXmlExportView::Validate() {
    // The node type is checked first. Root and record names are checked only when the form has
    // those edits, and text that is blank after trimming counts as missing.
    if (FPackage.cbbFieldNodeType->currentText().isEmpty())
        return Reject(FPackage.cbbFieldNodeType, "Choice Node Type");
    if (FPackage.edtRootName && FPackage.edtRootName->text().trimmed().isEmpty())
        return Reject(FPackage.edtRootName, "Input Root Name");
    if (FPackage.edtRecordName && FPackage.edtRecordName->text().trimmed().isEmpty())
        return Reject(FPackage.edtRecordName, "Input Record Name");
    return true;
}

void TXmlExportController::SetOptions(TDataConvertModel* options) {
    TExportController::SetOptions(options);
    // Casts once here so the later methods use FXml directly; the base call comes first so the
    // base class holds the options too.
    FXml = &CheckedCast<TXmlExportOptions>(options, "TDataConvertModel", "TXmlExportOptions");
}

void TXmlExportController::InitUI() {
    auto& package = CheckedCast<TXmlExportUIPackage>(FPackage, "TUIPackage", "TXmlExportUIPackage");
    SetView(std::make_unique<TXmlExportView>(package));
}

void TXmlExportController::LoadOptions() {
    // A plain static_cast is enough here because InitUI has already checked the package type with
    // CheckedCast.
    auto& package = static_cast<TXmlExportUIPackage&>(*FPackage);
    View()->DisableEvents();
    if (package.edtRootName)
        package.edtRootName->setText(Q(FXml->RootName));
    if (package.edtRecordName)
        package.edtRecordName->setText(Q(FXml->RecordName));
    View()->EnableEvents();
    // An empty stored node type leaves the box showing whatever it shows now, with no message.
    if (FXml->FieldNodeType.empty())
        return;
    View()->DisableEvents();
    // Only a type the box lists is selected. An unlisted one leaves the box unchanged, and the
    // message appears after events are back on.
    const bool listed = package.cbbFieldNodeType->findText(Q(FXml->FieldNodeType)) >= 0;
    if (listed)
        SetComboText(package.cbbFieldNodeType, Q(FXml->FieldNodeType));
    View()->EnableEvents();
    if (!listed)
        TUiMessages::Show(package.cbbFieldNodeType->window(),
                          Q("Can not set Node Type to \"" + FXml->FieldNodeType + "\"."));
}

void TXmlExportController::SaveOptions() {
    auto& package = static_cast<TXmlExportUIPackage&>(*FPackage);
    // Edits missing from the form leave the stored names untouched; the node type box is always
    // present, so it is always saved.
    if (package.edtRootName)
        FXml->RootName = S(package.edtRootName->text().trimmed());
    if (package.edtRecordName)
        FXml->RecordName = S(package.edtRecordName->text().trimmed());
    FXml->FieldNodeType = S(package.cbbFieldNodeType->currentText());
}

void TXmlExportController::SourceItemChanged(TSourceOptions& source) {
    // The item name goes into the options first, and reloading then shows on the page whatever
    // names SetItemName gave the options.
    FXml->SetItemName(SourceItemName(source));
    LoadOptions();
}

// --- JSON ---

TJsonExportView::TJsonExportView(TJsonExportUIPackage& package) : FPackage(package) {
    HookCombo(this, package.cbbJsonFormat);
    HookText<QLineEdit>(this, package.edtArrayName);
    // This connection is separate from HookCombo, so the array name's visibility follows the
    // layout on every change.
    connect(package.cbbJsonFormat, &QComboBox::currentTextChanged, this,
            [this] { UpdateArrayName(); });
    // Sets the starting visibility for the layout the box shows at construction.
    UpdateArrayName();
}

void TJsonExportView::UpdateArrayName() {
    // For example, "Array With Name" on an enabled edit shows the name and its label, while any
    // other layout, or a disabled edit, hides both.
    const bool shown = FPackage.edtArrayName->isEnabled() &&
                       FPackage.cbbJsonFormat->currentText() == "Array With Name";
    FPackage.edtArrayName->setVisible(shown);
    if (FPackage.lblArrayName)
        FPackage.lblArrayName->setVisible(shown);
}

bool TJsonExportView::Validate() {
    if (FPackage.cbbJsonFormat->currentText().isEmpty())
        return Reject(FPackage.cbbJsonFormat, "Choice JSON Format");
    return true;
}

void TJsonExportController::SetOptions(TDataConvertModel* options) {
    TExportController::SetOptions(options);
    FJson = &CheckedCast<TJsonExportOptions>(options, "TDataConvertModel", "TJsonExportOptions");
}

void TJsonExportController::InitUI() {
    auto& package =
        CheckedCast<TJsonExportUIPackage>(FPackage, "TUIPackage", "TJsonExportUIPackage");
    SetView(std::make_unique<TJsonExportView>(package));
}

void TJsonExportController::LoadOptions() {
    auto& package = static_cast<TJsonExportUIPackage&>(*FPackage);
    View()->DisableEvents();
    SetComboText(package.cbbJsonFormat, Q(FJson->JsonFormat));
    package.edtArrayName->setText(Q(FJson->ArrayName));
    View()->EnableEvents();
    // Called explicitly after loading so the array name's visibility matches the loaded layout.
    static_cast<TJsonExportView&>(*View()).UpdateArrayName();
}

void TJsonExportController::SaveOptions() {
    auto& package = static_cast<TJsonExportUIPackage&>(*FPackage);
    FJson->JsonFormat = S(package.cbbJsonFormat->currentText());
    // A disabled array name is not saved, so the stored ArrayName keeps its earlier value.
    if (package.edtArrayName->isEnabled())
        FJson->ArrayName = S(package.edtArrayName->text().trimmed());
}

void TJsonExportController::SourceItemChanged(TSourceOptions& source) {
    auto& package = static_cast<TJsonExportUIPackage&>(*FPackage);
    // A disabled array name is not renamed after the source item.
    if (package.edtArrayName->isEnabled())
        package.edtArrayName->setText(Q(SourceItemName(source)));
}

// --- SQL ---

namespace {
// Every dialect the SQL writer knows, by the name users know it by.
void FillDBTypes(QComboBox& combo) {
    QStringList names;
    for (const TDialect& dialect : Dialects())
        names << Q(std::string(dialect.ProviderName));
    // The names are sorted so the box lists them alphabetically, whatever order Dialects()
    // returns.
    names.sort();
    combo.addItems(names);
}
} // namespace

TSqlExportView::TSqlExportView(TSqlExportUIPackage& package, TExportController& controller)
    : FPackage(package), FController(controller) {
    FillDBTypes(*package.cbbDBType);
    HookCombo(this, package.cbbDBType);
    HookText<QLineEdit>(this, package.edtTable);
    HookCombo(this, package.cbbMode);
    HookText<QLineEdit>(this, package.edtUpdateKey);
    // The dependent controls follow even while change events are muted for loading.
    connect(package.cbbDBType, &QComboBox::currentTextChanged, this, [this] { DBTypeChanged(); });
    if (package.cbbMode)
        connect(package.cbbMode, &QComboBox::currentTextChanged, this, [this] { ModeChanged(); });
    package.cbbDBType->setCurrentIndex(-1);
    DBTypeChanged();
}

void TSqlExportView::DBTypeChanged() {
    const QString type = FPackage.cbbDBType->currentText().toLower();
    // For example, "DBF" lowers to "dbf", so the key is not allowed and "Upsert" is removed;
    // choosing any other type adds it back once.
    FKeyAllowed = type != "access" && type != "dbf";
    if (QComboBox* mode = FPackage.cbbMode) {
        const int upsert = mode->findText("Upsert");
        if (!FKeyAllowed && upsert >= 0)
            mode->removeItem(upsert);
        else if (FKeyAllowed && upsert < 0)
            mode->addItem("Upsert");
    }
    // Removing "Upsert" can change the current mode, so the key's visibility is recomputed here.
    ModeChanged();
}

void TSqlExportView::ModeChanged() {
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
    // Insert mode, or a form without the key edit, needs no key check.
    if (!FPackage.edtUpdateKey || (mode != "update" && mode != "upsert"))
        return true;
    const std::string key = S(FPackage.edtUpdateKey->text().trimmed());
    if (key.empty())
        return Reject(FPackage.edtUpdateKey, "Input Update Key");
    // The key must match one of the included destination column names exactly, including case;
    // with no column provider set, any non-empty key passes.
    if (FController.IncludedDestColumns) {
        std::vector<std::string> columns = FController.IncludedDestColumns();
        if (std::find(columns.begin(), columns.end(), key) == columns.end())
            return Reject(FPackage.edtUpdateKey,
                          "The update key Must in selected Destination Columns");
    }
    return true;
}

void TSqlExportController::SetOptions(TDataConvertModel* options) {
    TExportController::SetOptions(options);
    FSql = &CheckedCast<TSqlExportOptions>(options, "TDataConvertModel", "TSqlExportOptions");
}

void TSqlExportController::InitUI() {
    auto& package = CheckedCast<TSqlExportUIPackage>(FPackage, "TUIPackage", "TSqlExportUIPackage");
    SetView(std::make_unique<TSqlExportView>(package, *this));
}

void TSqlExportController::LoadOptions() {
    auto& package = static_cast<TSqlExportUIPackage&>(*FPackage);
    View()->DisableEvents();
    SetComboText(package.cbbDBType, Q(FSql->DestDBType));
    // Muted boxes tell nobody: the dependent controls are set here.
    static_cast<TSqlExportView&>(*View()).DBTypeChanged();
    if (package.edtTable)
        package.edtTable->setText(Q(FSql->DestTable));
    if (package.cbbMode)
        SetComboText(package.cbbMode, Q(FSql->DestMode.empty() ? "Insert" : FSql->DestMode));
    // Shows or hides the update key for the loaded mode before its text is filled in.
    static_cast<TSqlExportView&>(*View()).ModeChanged();
    if (package.edtUpdateKey)
        package.edtUpdateKey->setText(Q(FSql->DestUpdateKey));
    View()->EnableEvents();
}

void TSqlExportController::SaveOptions() {
    auto& package = static_cast<TSqlExportUIPackage&>(*FPackage);
    FSql->DestDBType = S(package.cbbDBType->currentText());
    if (package.edtTable)
        FSql->DestTable = S(package.edtTable->text().trimmed());
    if (package.cbbMode)
        FSql->DestMode = S(package.cbbMode->currentText());
    if (package.edtUpdateKey)
        FSql->DestUpdateKey =
            package.edtUpdateKey->isVisibleTo(package.edtUpdateKey->parentWidget())
                ? S(package.edtUpdateKey->text().trimmed())
                : std::string();
}

void TSqlExportController::SourceItemChanged(TSourceOptions& source) {
    static_cast<TSqlExportView&>(*View()).SetTableName(Q(SourceItemName(source)));
}

} // namespace tabulex::ui
