/*
 * Keeps a tree widget and a schema combo box in step with one database dictionary. Load builds the
 * root and its Tables and Views folders, then posts a listing to the database worker. The result
 * comes back to Show, which fills the schema box on the first load only, and then the folders'
 * children. A schema change relabels the root and lists again through Reload, and Clear drops the
 * dictionary and all items. The Selected… methods and Select read or set the current item by where
 * it sits under the two folders.
 */
#include "ui/main/DBObjectView.h"

#include "source/DBDictionary.h"
#include "ui/framework/Controls.h"
#include "ui/run/DbWorker.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

namespace tabulex::ui {

namespace {

enum TImage { imgDatabase, imgTables, imgViews, imgTable, imgView };

// Both folders share the directory icon; a value outside the enum gets a null icon.
QIcon Image(TImage image) {
    QStyle* style = QApplication::style();
    switch (image) {
    case imgDatabase:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case imgTables:
    case imgViews:
        return style->standardIcon(QStyle::SP_DirIcon);
    case imgTable:
        return style->standardIcon(QStyle::SP_FileIcon);
    case imgView:
        return style->standardIcon(QStyle::SP_FileLinkIcon);
    }
    return {};
}

} // namespace

// Parented to the tree, so the view is deleted with it; Clear at the end leaves the schema box
// empty and disabled until a listing arrives.
TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemas,
                             QMenu& menu, TDbWorker& worker)
    : QObject(&tree), FTree(tree), FSchemaLabel(schemaLabel), FSchemas(schemas), FMenu(menu),
      FWorker(worker) {
    // A right-click moves the selection to the item under the cursor, if there is one; the menu
    // opens only while a dictionary is loaded.
    connect(&FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (QTreeWidgetItem* item = FTree.itemAt(position))
            FTree.setCurrentItem(item);
        if (FDictionary)
            FMenu.popup(FTree.viewport()->mapToGlobal(position));
    });
    connect(&FTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        // Double-clicking the root or a folder yields an empty name and emits nothing.
        const QString table = SelectedObject();
        if (!table.isEmpty())
            emit TableActivated(table);
    });
    connect(&FSchemas, &QComboBox::currentTextChanged, this, &TDBObjectView::SchemaChanged);
    Clear();
}

void TDBObjectView::Load(TDBDictionary& dictionary) {
    FDictionary = &dictionary;
    FTree.clear();
    // FTree.clear deletes the previous items, so the root and folder pointers are all set anew
    // before the listing is posted.
    FRoot = new QTreeWidgetItem(&FTree, {Q(dictionary.ConnectionDescription())});
    FRoot->setIcon(0, Image(imgDatabase));
    FTables = new QTreeWidgetItem(FRoot, {"Tables"});
    FTables->setIcon(0, Image(imgTables));
    FViews = new QTreeWidgetItem(FRoot, {"Views"});
    FViews->setIcon(0, Image(imgViews));
    PostListing(true);
}

void TDBObjectView::PostListing(bool withSchemas) {
    FTree.setEnabled(false);
    FSchemas.setEnabled(false);
    FTree.setCursor(Qt::BusyCursor);
    PostFor(
        FWorker, this,
        [dictionary = FDictionary, withSchemas, schema = S(CurrentSchema())] {
            TListing listing;
            listing.DefaultSchema = schema;
            if (withSchemas) {
                listing.Schemas = dictionary->GetSchemas();
                listing.DefaultSchema = dictionary->DefaultSchema();
            }
            listing.Tables = dictionary->GetTables(listing.DefaultSchema);
            listing.Views = dictionary->GetViews(listing.DefaultSchema);
            return listing;
        },
        [this, dictionary = FDictionary, withSchemas](const TListing& listing,
                                                      const std::string& error) {
            // A result for a dictionary that has since been cleared or replaced is dropped; Clear
            // has already re-enabled the tree.
            if (dictionary != FDictionary || !FRoot)
                return;
            FTree.setEnabled(true);
            FSchemas.setEnabled(true);
            FTree.unsetCursor();
            // On failure the folders keep their previous children.
            if (!error.empty()) {
                emit Failed(Q(error));
                return;
            }
            Show(listing, withSchemas);
        });
}

void TDBObjectView::Show(const TListing& listing, bool withSchemas) {
    if (withSchemas)
        FillSchemas(listing);
    FillNode(FTables, listing.Tables, imgTable);
    FillNode(FViews, listing.Views, imgView);
    FTree.expandItem(FRoot);
    FTree.scrollToTop();
    emit Listed();
}

void TDBObjectView::FillSchemas(const TListing& listing) {
    // Blocks currentTextChanged while the box is refilled, so SchemaChanged does not post a second
    // listing.
    const QSignalBlocker quiet(&FSchemas);
    FSchemas.clear();
    // Access has no schemas: the box shows only for a database that has them.
    FSchemas.setVisible(!listing.Schemas.empty());
    FSchemaLabel.setVisible(!listing.Schemas.empty());
    for (const std::string& schema : listing.Schemas)
        FSchemas.addItem(Q(schema));
    SetComboText(&FSchemas, Q(listing.DefaultSchema));
}

void TDBObjectView::SchemaChanged() {
    if (!FDictionary || !FRoot)
        return;
    // From then on the root shows the schema name in place of the connection description.
    FRoot->setText(0, FSchemas.currentText());
    Reload();
}

void TDBObjectView::Clear() {
    // With FDictionary and FRoot null, Reload, SchemaChanged and late listing results do nothing
    // until the next Load.
    FDictionary = nullptr;
    FRoot = FTables = FViews = nullptr;
    FTree.clear();
    FTree.setEnabled(true);
    FTree.unsetCursor();
    const QSignalBlocker quiet(&FSchemas);
    FSchemas.clear();
    FSchemas.setEnabled(false);
}

void TDBObjectView::Reload() {
    if (FDictionary && FRoot)
        PostListing(false);
}

void TDBObjectView::FillNode(QTreeWidgetItem* node, const std::vector<std::string>& names,
                             int image) {
    // The old children are deleted before the new names go in, so a reload never doubles the list.
    qDeleteAll(node->takeChildren());
    // The image value is also passed as the item's type, e.g. 3 for imgTable; the icons are set in
    // a second pass over all children.
    for (const std::string& name : names)
        new QTreeWidgetItem(node, {Q(name)}, image);
    for (int i = 0; i < node->childCount(); ++i)
        node->child(i)->setIcon(0, Image(static_cast<TImage>(image)));
}

QString TDBObjectView::SelectedUnder(const QTreeWidgetItem* node) const {
    const QTreeWidgetItem* item = FTree.currentItem();
    // Only direct children of the folder count: a selected folder or root, or a null folder before
    // Load, gives an empty string.
    return item && node && item->parent() == node ? item->text(0) : QString();
}

QString TDBObjectView::SelectedTable() const {
    return SelectedUnder(FTables);
}

QString TDBObjectView::SelectedView() const {
    return SelectedUnder(FViews);
}

QString TDBObjectView::SelectedObject() const {
    const QString table = SelectedTable();
    // Both answers come from the one current item, so at most one of them is non-empty.
    return table.isEmpty() ? SelectedView() : table;
}

QString TDBObjectView::CurrentSchema() const {
    return FSchemas.currentText();
}

bool TDBObjectView::Select(const QString& name) {
    // Tables are searched before views, so a name used by both selects the table; the null folders
    // before Load make it return false.
    for (QTreeWidgetItem* node : {FTables, FViews})
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name) {
                FTree.setCurrentItem(node->child(i));
                return true;
            }
    return false;
}

} // namespace tabulex::ui
