#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tabulex {
class TDBDictionary;
}

namespace tabulex::ui {

//! The logged-on database as a tree: the database, under it "Tables" and "Views", under
//! these the names of the current schema. Its context menu (pmTree) holds the tree
//! commands the main window adds.
class TDBObjectView : public QObject {
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemas, QMenu& menu);

    //! Fills the schema box and the tree from the dictionary (kept until Clear).
    void Load(TDBDictionary& dictionary);
    //! Empties the schema box and the tree.
    void Clear();
    //! Lists the tables and views of the current schema again.
    void Reload();

    //! The selected table's name, or "" when the selection is not a table.
    QString SelectedTable() const;
    //! The selected view's name, or "".
    QString SelectedView() const;
    //! The selected table or view, or "".
    QString SelectedObject() const;
    QString CurrentSchema() const;
    //! Selects a table or view by name; false when there is none.
    bool Select(const QString& name);

    QTreeWidgetItem* TablesNode() const { return FTables; }
    QTreeWidgetItem* ViewsNode() const { return FViews; }

signals:
    //! A table was double-clicked.
    void TableActivated(const QString& table);

private:
    void FillSchemas();
    void SchemaChanged();
    void FillNode(QTreeWidgetItem* node, const std::vector<std::string>& names, int image);
    QString SelectedUnder(const QTreeWidgetItem* node) const;

    QTreeWidget& FTree;
    QLabel& FSchemaLabel;
    QComboBox& FSchemas;
    QMenu& FMenu;
    TDBDictionary* FDictionary = nullptr;
    QTreeWidgetItem* FRoot = nullptr;
    QTreeWidgetItem* FTables = nullptr;
    QTreeWidgetItem* FViews = nullptr;
};

} // namespace tabulex::ui
