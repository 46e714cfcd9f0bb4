#include "ui/main/DBObjectView.h"

#include "source/DBDictionary.h"
#include "ui/framework/Controls.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

namespace tabulex::ui {

namespace {

enum TImage { imgDatabase, imgTables, imgViews, imgTable, imgView };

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

TDBObjectView::TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemas,
                             QMenu& menu)
    : QObject(&tree), FTree(tree), FSchemaLabel(schemaLabel), FSchemas(schemas), FMenu(menu) {
    connect(&FTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
        if (QTreeWidgetItem* item = FTree.itemAt(position))
            FTree.setCurrentItem(item);
        if (FDictionary)
            FMenu.popup(FTree.viewport()->mapToGlobal(position));
    });
    connect(&FTree, &QTreeWidget::itemDoubleClicked, this, [this] {
        const QString table = SelectedTable();
        if (!table.isEmpty())
            emit TableActivated(table);
    });
    connect(&FSchemas, &QComboBox::currentTextChanged, this, &TDBObjectView::SchemaChanged);
    Clear();
}

void TDBObjectView::Load(TDBDictionary& dictionary) {
    FDictionary = &dictionary;
    FillSchemas();
    FTree.clear();
    FRoot = new QTreeWidgetItem(&FTree, {Q(dictionary.ConnectionDescription())});
    FRoot->setIcon(0, Image(imgDatabase));
    FTables = new QTreeWidgetItem(FRoot, {"Tables"});
    FTables->setIcon(0, Image(imgTables));
    FViews = new QTreeWidgetItem(FRoot, {"Views"});
    FViews->setIcon(0, Image(imgViews));
    Reload();
}

void TDBObjectView::FillSchemas() {
    const QSignalBlocker quiet(&FSchemas);
    FSchemas.clear();
    const std::vector<std::string> schemas = FDictionary->GetSchemas();
    // Access has no schemas: the box shows only for a database that has them.
    FSchemas.setVisible(!schemas.empty());
    FSchemaLabel.setVisible(!schemas.empty());
    for (const std::string& schema : schemas)
        FSchemas.addItem(Q(schema));
    SetComboText(&FSchemas, Q(FDictionary->DefaultSchema()));
    FSchemas.setEnabled(true);
}

void TDBObjectView::SchemaChanged() {
    if (!FDictionary || !FRoot)
        return;
    FRoot->setText(0, FSchemas.currentText());
    Reload();
}

void TDBObjectView::Clear() {
    FDictionary = nullptr;
    FRoot = FTables = FViews = nullptr;
    FTree.clear();
    const QSignalBlocker quiet(&FSchemas);
    FSchemas.clear();
    FSchemas.setEnabled(false);
}

void TDBObjectView::Reload() {
    if (!FDictionary)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        const std::string schema = S(CurrentSchema());
        FillNode(FTables, FDictionary->GetTables(schema), imgTable);
        FillNode(FViews, FDictionary->GetViews(schema), imgView);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    FTree.expandItem(FRoot);
    FTree.scrollToTop();
}

void TDBObjectView::FillNode(QTreeWidgetItem* node, const std::vector<std::string>& names,
                             int image) {
    qDeleteAll(node->takeChildren());
    for (const std::string& name : names)
        new QTreeWidgetItem(node, {Q(name)}, image);
    for (int i = 0; i < node->childCount(); ++i)
        node->child(i)->setIcon(0, Image(static_cast<TImage>(image)));
}

QString TDBObjectView::SelectedUnder(const QTreeWidgetItem* node) const {
    const QTreeWidgetItem* item = FTree.currentItem();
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
    return table.isEmpty() ? SelectedView() : table;
}

QString TDBObjectView::CurrentSchema() const {
    return FSchemas.currentText();
}

bool TDBObjectView::Select(const QString& name) {
    for (QTreeWidgetItem* node : {FTables, FViews})
        for (int i = 0; node && i < node->childCount(); ++i)
            if (node->child(i)->text(0) == name) {
                FTree.setCurrentItem(node->child(i));
                return true;
            }
    return false;
}

} // namespace tabulex::ui
