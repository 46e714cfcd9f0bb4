/*
 * Binds the columns map grid to the source and destination options. TFileColumnMapView puts a
 * TColumnMapModel on the page's grdFields table, adds a combo box editor for date formats and
 * buttons that tick all rows or none, and reports grid edits as change events while events are
 * enabled. TFileColumnMapController builds the rows from the source's column names and sample rows
 * in SourceChanged. LoadOptions then lays the saved selection and destination columns over those
 * rows, so SourceChanged has to run first; LoadOptions returns at once when the model is empty.
 * SaveOptions writes the included rows back, and the optional cbMapColumns check box decides
 * whether the grid is shown and used at all.
 */
#include "ui/columnmap/FileColumnMapController.h"

#include "format/DateFormatDetector.h"
#include "format/DateFormatParser.h"
#include "model/FieldType.h"
#include "source/SourceOptions.h"
#include "source/TableStruct.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "writer/dest/DestOptions.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <algorithm>
#include <map>

namespace tabulex::ui {

namespace {

// Stands for an empty date format in the editor. setEditorData shows it for an empty value, and
// setModelData stores it back as an empty text, so a row never holds this text itself.
constexpr const char* kNotADate = "Not A Date";

//! Picks a date format from the catalogue, or takes a typed one.
class TDateFormatDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        // The box is editable, so a format not in the catalogue can be typed in. The editor is
        // parented to the view's widget, which Qt deletes when editing ends.
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        box->addItems(DateFormatChoices());
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        QString text = index.data(Qt::EditRole).toString();
        SetComboText(box, text.isEmpty() ? QString(kNotADate) : text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        // The text is trimmed, so "Not A Date " with a trailing blank still counts as no date
        // format.
        QString text = static_cast<QComboBox*>(editor)->currentText().trimmed();
        model->setData(index, text == kNotADate ? QString() : text, Qt::EditRole);
    }
};

//! Source names made safe as destination names: ".", ":" and "\" become "_".
QString DestNameOf(const std::string& source, int row) {
    // A column without a name is numbered from 1: row 0 becomes "Column_1". A named column keeps
    // its name with the three characters replaced, so "a.b:c" becomes "a_b_c".
    if (source.empty())
        return QString("Column_%1").arg(row + 1);
    QString name = Q(source);
    for (QChar c : {QChar('.'), QChar(':'), QChar('\\')})
        name.replace(c, '_');
    return name;
}

std::vector<std::string> IncludedIndexes(const TSourceOptions& source) {
    // The indexes are decimal texts, the same form that SaveOptions writes and LoadOptions parses
    // with std::stoul.
    return source.SelectedColumnIndexes;
}

} // namespace

const QStringList& DateFormatChoices() {
    // Built once, on the first call: "Not A Date" first, then each catalogue entry's name in
    // catalogue order.
    static const QStringList choices = [] {
        QStringList list{kNotADate};
        for (const TDateFormatEntry& entry : TDateFormatDetector::Catalogue())
            list << Q(entry.Name);
        return list;
    }();
    return choices;
}

void TFieldMapUIPackage::BindControls(QWidget* form) {
    grdFields = FindControl<QTableView>(form, "grdFields");
    btnSelectAll = FindControl<QPushButton>(form, "btnSelectAll");
    btnSelectNone = FindControl<QPushButton>(form, "btnSelectNone");
    cbMapColumns = FindOptionalControl<QCheckBox>(form, "cbMapColumns");
    // The flag comes from the form's dynamic property; a form without that property gets no
    // IsNumeric column.
    WithIsNumeric = form->property("withIsNumeric").toBool();
}

TFileColumnMapView::TFileColumnMapView(TFieldMapUIPackage& package)
    : FPackage(package), FModel(new TColumnMapModel(package.WithIsNumeric, this)) {
    QTableView* grid = package.grdFields;
    grid->setModel(FModel);
    grid->setItemDelegateForColumn(TColumnMapModel::colDateFormat, new TDateFormatDelegate(grid));
    // AllEditTriggers lets a single click or a typed key start editing a cell, without a double
    // click.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(TColumnMapModel::colSource, QHeaderView::Stretch);
    header->setMinimumSectionSize(40);
    grid->setColumnWidth(TColumnMapModel::colInclude, 56);
    grid->setColumnWidth(TColumnMapModel::colDest, 150);
    grid->setColumnWidth(TColumnMapModel::colDateFormat, 150);
    grid->setColumnWidth(TColumnMapModel::colNullIf, 70);
    if (package.WithIsNumeric)
        grid->setColumnWidth(TColumnMapModel::colIsNumeric, 76);
    // Rows are the font's height plus 8 pixels tall, so the date format combo box fits inside a
    // row.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);

    // The model itself is never muted (its view would miss the new rows); its edits are
    // ignored while the controller loads instead.
    RegisterEvent(grid, "OnChange");
    // Every dataChanged is reported as the grid's OnChange, including ticks from the select all
    // and select none buttons, unless the controller has disabled events.
    connect(FModel, &QAbstractItemModel::dataChanged, this, [this] {
        if (!EventsDisabled())
            DoChange(FPackage.grdFields);
    });
    connect(package.btnSelectAll, &QPushButton::clicked, this,
            [this] { FModel->SetAllIncluded(true); });
    connect(package.btnSelectNone, &QPushButton::clicked, this,
            [this] { FModel->SetAllIncluded(false); });
    if (QCheckBox* map = package.cbMapColumns) {
        RegisterEvent(map, "OnClick");
        // The grid is shown or hidden before the change is reported, so handlers see the new
        // visibility.
        connect(map, &QCheckBox::toggled, this, [this, map] {
            UpdateVisibility();
            DoChange(map);
        });
    }
    UpdateVisibility();
}

bool TFileColumnMapView::MapUsed() const {
    // A page without the check box always uses the map.
    return !FPackage.cbMapColumns || FPackage.cbMapColumns->isChecked();
}

void TFileColumnMapView::UpdateVisibility() {
    const bool used = MapUsed();
    FPackage.grdFields->setVisible(used);
    FPackage.btnSelectAll->setVisible(used);
    FPackage.btnSelectNone->setVisible(used);
    // The label is optional and is looked up among the children of the grid's parent.
    if (QWidget* label = FPackage.grdFields->parentWidget()->findChild<QWidget*>("lblColumnsMap"))
        label->setVisible(used);
}

bool TFileColumnMapView::Validate() {
    if (!MapUsed())
        return true;
    const auto& rows = FModel->Rows();
    // At least one row must be included.
    if (std::none_of(rows.begin(), rows.end(), [](const TColumnMapRow& r) { return r.Include; }))
        return Reject(FPackage.grdFields, "please select table fields.");
    // Maps each destination name to the first row that used it; rows that are left out and rows
    // with an empty name are skipped. If the rows at i 1 and 3 are both "Id", the message reads
    // "field #4 should not same as field #2". The names are compared exactly, so case counts.
    std::map<QString, int> seen;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const TColumnMapRow& row = rows[static_cast<std::size_t>(i)];
        if (!row.Include || row.Dest.isEmpty())
            continue;
        auto [at, fresh] = seen.emplace(row.Dest, i);
        if (fresh)
            continue;
        Reject(FPackage.grdFields, QString("field #%1 should not same as field #%2 please "
                                           "change it.")
                                       .arg(i + 1)
                                       .arg(at->second + 1));
        // Puts the cursor on the second row's Destination Column cell, so the user lands on the
        // name to change.
        FPackage.grdFields->setCurrentIndex(FModel->index(i, TColumnMapModel::colDest));
        return false;
    }
    return true;
}

void TFileColumnMapController::SetSourceAndDest(TSourceOptions* source, TDestOptions* dest) {
    FSource = source;
    FDest = dest;
    // The destination is also handed on as the controller's options object.
    SetOptions(dest);
}

void TFileColumnMapController::InitUI() {
    // FPackage must be a TFieldMapUIPackage, and its controls must already be bound, before the
    // view is built.
    auto& package = CheckedCast<TFieldMapUIPackage>(FPackage, "TUIPackage", "TFieldMapUIPackage");
    SetView(std::make_unique<TFileColumnMapView>(package));
}

void TFileColumnMapController::SourceChanged(TSourceOptions* source) {
    // A null argument keeps the source held before; with none held, nothing happens.
    if (source)
        FSource = source;
    if (!FSource)
        return;
    const TSourceOptions& src = *FSource;
    // Date formats and numeric marks the sample rows suggest, one per source column.
    TTableStruct sample;
    sample.FieldNames = src.OriginColumnNames;
    TDateFormatParser parser;
    try {
        // The sample only suggests date formats and numeric marks. If reading it fails, the rows
        // are still built from the column names.
        sample.ReadSourceSampleForToFile(src.SampleRows(), parser);
    } catch (const std::exception&) {
        // Ragged sample rows suggest nothing; the grid still lists every column.
    }
    std::vector<TColumnMapRow> rows;
    for (std::size_t i = 0; i < src.OriginColumnNames.size(); ++i) {
        const std::string& name = src.OriginColumnNames[i];
        TColumnMapRow row;
        row.Source = Q(name);
        row.Dest = DestNameOf(name, static_cast<int>(i));
        row.DateFormat = Q(sample.DateFormats.Value(name));
        TFieldType type = src.TableStruct().FieldTypeOf(name);
        // A field type known from the table structure decides IsNumeric; the sample's guess is
        // used only for ftUnknown.
        row.IsNumeric = type != ftUnknown ? IsNumericFieldType(type) : sample.IsNumericField(name);
        rows.push_back(std::move(row));
    }
    // Events are disabled around the reset, so rebuilding the rows is not reported as an edit by
    // the user.
    View()->DisableEvents();
    MapView().Model().SetRows(std::move(rows));
    View()->EnableEvents();
}

void TFileColumnMapController::LoadOptions() {
    if (!FSource || !FDest)
        return;
    if (QCheckBox* map = static_cast<TFieldMapUIPackage&>(*FPackage).cbMapColumns) {
        View()->DisableEvents();
        // Setting the check box with events disabled keeps the load from counting as a user
        // change. UpdateVisibility is still called afterwards to match the grid to the loaded
        // state.
        map->setChecked(FSource->MapColumns);
        View()->EnableEvents();
        MapView().UpdateVisibility();
    }
    // The rows are edited in a copy, then swapped in with a single reset.
    std::vector<TColumnMapRow> rows = MapView().Model().Rows();
    if (rows.empty())
        return;
    std::vector<std::string> chosen = IncludedIndexes(*FSource);
    // With no saved selection, the rows SourceChanged suggested stay as they are, all of them
    // included.
    if (chosen.empty())
        return;
    // Destination columns are paired with the chosen indexes by position: the k-th index in the
    // list takes DestColumns[k]. With indexes "2" and "0", row 2 gets DestColumns[0] and row 0
    // gets DestColumns[1]. An index past the rows is skipped and uses up no destination column.
    std::size_t destIndex = 0;
    for (TColumnMapRow& row : rows)
        row.Include = false;
    for (const std::string& text : chosen) {
        std::size_t i = std::stoul(text);
        if (i >= rows.size())
            continue;
        TColumnMapRow& row = rows[i];
        row.Include = true;
        if (destIndex < FDest->DestColumns.size()) {
            const std::string& dest = FDest->DestColumns[destIndex++];
            row.Dest = Q(dest);
            row.DateFormat = Q(FDest->DateFormats.Value(dest));
            row.NullIf = Q(FDest->NullIfs.Value(dest));
            const auto& numeric = FDest->NumericColumns;
            // An empty NumericColumns list keeps the suggested IsNumeric mark instead of clearing
            // it.
            if (!numeric.empty())
                row.IsNumeric = std::find(numeric.begin(), numeric.end(), dest) != numeric.end();
        }
    }
    View()->DisableEvents();
    MapView().Model().SetRows(std::move(rows));
    View()->EnableEvents();
}

void TFileColumnMapController::SaveOptions() {
    if (!FSource || !FDest)
        return;
    const bool used = MapView().MapUsed();
    // MapColumns is saved as true only when the page has the check box and it is ticked.
    FSource->MapColumns = used && static_cast<TFieldMapUIPackage&>(*FPackage).cbMapColumns;
    const auto& rows = MapView().Model().Rows();
    // Before the source's columns are known the grid says nothing about them.
    if (used && rows.empty())
        return;
    // When the map is not used, the saved columns are still cleared, so an unused map saves no
    // selection.
    FDest->ClearItems();
    FSource->SelectedColumnIndexes.clear();
    FSource->SelectedColumnNames.clear();
    if (!used)
        return;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TColumnMapRow& row = rows[i];
        if (!row.Include)
            continue;
        // Each included row's position is saved as text, so LoadOptions can find the row again and
        // pair it with its destination column.
        FSource->SelectedColumnIndexes.push_back(std::to_string(i));
        FSource->SelectedColumnNames.push_back(S(row.Source));
        FDest->AddItem({S(row.Dest), S(row.DateFormat), S(row.NullIf), row.IsNumeric});
    }
}

std::vector<std::string> TFileColumnMapController::IncludedDestColumns() const {
    std::vector<std::string> names;
    // Lists the included rows in grid order, empty destination names among them, whether or not
    // the map is in use.
    for (const TColumnMapRow& row : static_cast<TFileColumnMapView&>(*View()).Model().Rows())
        if (row.Include)
            names.push_back(S(row.Dest));
    return names;
}

} // namespace tabulex::ui
