#pragma once

#include "source/DBDictionary.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace tabulex {
class TDBObjectFactory;
class TTableCreator;
} // namespace tabulex

namespace tabulex::ui {

class TCreateTableDlg;
class TDBObjectView;
class TDbWorker;

//! The "Sql Message" window: whether the table was made, above the statements built for it.
QDialog* NewSqlMessageForm(QWidget* parent, bool created, const QString& statements);

//! The tree's table commands: Create Table, Drop Table and View Table Struct. The database
//! work runs on the connection's worker; the tree is listed again after a change.
class TTableCommands : public QObject {
    Q_OBJECT
public:
    //! Shows a modal dialog the commands made; empty: runs it (tests put in their own).
    using TShowModal = std::function<void(QDialog& dialog)>;

    TTableCommands(QWidget& window, TDBObjectView& view, TDbWorker& worker);
    ~TTableCommands() override;

    void CreateTable(TDBObjectFactory& database);
    void DropTable(TDBObjectFactory& database);
    void ViewTableStruct(TDBObjectFactory& database);

    static void SetShowModal(TShowModal show);

signals:
    //! A Create or Drop ran (the tree is being listed again).
    void Done(bool succeeded);

private:
    void Create(TDBObjectFactory& database, TCreateTableDlg& dialog, TTableCreator& creator,
                const TTableInfo& info);
    void Show(QDialog& dialog);

    QWidget& FWindow;
    TDBObjectView& FView;
    TDbWorker& FWorker;
};

} // namespace tabulex::ui
