#pragma once

#include "platform/ClassName.h"
#include "ui/dest/ExportController.h"
#include "ui/framework/TypedController.h"
#include "ui/framework/UIPackage.h"
#include "writer/sql/SqlExportOptions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tabulex::ui {

class TSqlExportUIPackage : public TNamed<TSqlExportUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QComboBox* cbbDBType = nullptr;
    QLineEdit* edtTable = nullptr;
    QComboBox* cbbMode = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QLineEdit* edtUpdateKey = nullptr;
};

class TSqlExportView : public TDataConvertView {
    Q_OBJECT
public:
    TSqlExportView(TSqlExportUIPackage& package, TExportController& controller);
    //! "Choice DB Type", "Input Table Name", "Input Update Key", "The update key Must in
    //! selected Destination Columns", in that order.
    bool Validate() override;
    //! Access and DBF have no upsert and no key; the other types offer "Upsert" again.
    void DBTypeChanged();
    //! "Update" and "Upsert" show the update key.
    void ModeChanged();
    //! Names the table and starts again from "Insert".
    void SetTableName(const QString& name);

private:
    TSqlExportUIPackage& FPackage;
    TExportController& FController;
    bool FKeyAllowed = true;
};

//! Target database, table, mode and update key ("DestDBType", "DestTable", "DestMode",
//! "DestUpdateKey").
class TSqlExportController
    : public TTypedController<TSqlExportController, TExportController, TSqlExportOptions,
                              TSqlExportUIPackage, TSqlExportView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override { return "sql"; }

protected:
    std::unique_ptr<TSqlExportView> NewView(TSqlExportUIPackage& package) override;
};

} // namespace tabulex::ui
