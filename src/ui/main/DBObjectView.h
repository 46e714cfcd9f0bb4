#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace tabulex {
class TDBDictionary;
}

namespace tabulex::ui {

class TDbWorker;

//! The logged-on database as a tree: the database, under it "Tables" and "Views", under
//! these the names of the current schema. Its context menu (pmTree) holds the tree
//! commands the main window adds. The names are read on the database worker; the tree
//! waits disabled meanwhile.
class TDBObjectView : public QObject {
    Q_OBJECT
public:
    TDBObjectView(QTreeWidget& tree, QLabel& schemaLabel, QComboBox& schemas, QMenu& menu,
                  TDbWorker& worker);

    //! Starts filling the schema box and the tree from the dictionary (kept until Clear);
    //! Listed or Failed follows.
    void Load(TDBDictionary& dictionary);
    //! Empties the schema box and the tree.
    void Clear();
    //! Starts listing the tables and views of the current schema again.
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
    //! A table or view was double-clicked.
    void TableActivated(const QString& table);
    //! The tree shows the names of the current schema.
    void Listed();
    //! Listing failed; the message is the database's.
    void Failed(const QString& message);

private:
    struct TListing {
        std::vector<std::string> Schemas;
        std::string DefaultSchema;
        std::vector<std::string> Tables;
        std::vector<std::string> Views;
    };
    void PostListing(bool withSchemas);
    void Show(const TListing& listing, bool withSchemas);
    void FillSchemas(const TListing& listing);
    void SchemaChanged();
    void FillNode(QTreeWidgetItem* node, const std::vector<std::string>& names, int image);
    QString SelectedUnder(const QTreeWidgetItem* node) const;

    QTreeWidget& FTree;
    QLabel& FSchemaLabel;
    QComboBox& FSchemas;
    QMenu& FMenu;
    TDbWorker& FWorker;
    TDBDictionary* FDictionary = nullptr;
    QTreeWidgetItem* FRoot = nullptr;
    QTreeWidgetItem* FTables = nullptr;
    QTreeWidgetItem* FViews = nullptr;
};

} // namespace tabulex::ui
