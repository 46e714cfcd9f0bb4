#pragma once

#include "platform/ClassName.h"
#include "ui/framework/DataConvertController.h"
#include "ui/pages/PageView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <string>
#include <vector>

namespace tabulex {
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TSchemaChoiceOptions;
} // namespace tabulex

namespace tabulex::ui {

//! How one item of a set's run ended.
struct TItemRunResult {
    std::string Item;
    std::string Grade;
    long long Rows = 0;
};

//! The source set page (TSelectSourceDBSchemaDlg).
class TSchemaChoiceUIPackage : public TNamed<TSchemaChoiceUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QLabel* lblSchema = nullptr;
    QComboBox* cbbSourceSchema = nullptr;
    QCheckBox* chkShowViews = nullptr;
    QTableWidget* grdTableList = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

//! Schema, "Show Views" and the checked tables of a set ("SourceSchema", "ShowViews",
//! "SelectedItems").
class TSchemaChoiceController : public TDataConvertController, public TUsesDbWorker {
public:
    std::string_view ClassName() const override { return "TSchemaChoiceController"; }
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    //! Points the set's source options at its first item and reads its columns and sample
    //! on the database worker; then done with the reading error, or "".
    void ReadFirstItem(std::function<void(const std::string& error)> done);
    //! The checked table names, in grid order.
    std::vector<std::string> CheckedItems() const;

private:
    TSchemaChoiceUIPackage& Package() const;
    void SchemaChanged();
    void ShowItems(const std::vector<std::string>& items);
    void CheckAll(bool on);

    TNItemSourceSetOptions* FSet = nullptr;
    TSchemaChoiceOptions* FChoice = nullptr;
};

//! The item map page of a many-to-many wizard (TItemMapDlg).
class TItemMapUIPackage : public TNamed<TItemMapUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QTableWidget* grdTables = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
};

//! Which items of the set run and where each goes ("SelectedItems").
class TNToNItemMapController : public TNamed<TNToNItemMapController, TDataConvertController> {
public:
    enum { Include, SourceItem, DestItem, Fields, Result, Rows, ColumnCount };

    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    //! The source set changed: one row per item, all included.
    void SourceChanged(TSourceOptions* source) override;
    //! Gives the map the session's source set, whose items it lists.
    void SetSourceSet(TNItemSourceSetOptions* set) { FSet = set; }
    //! A run ended: each item's result and rows show in the Result and Rows columns.
    void RunFinished(const std::vector<TItemRunResult>& results);

private:
    TItemMapUIPackage& Package() const;
    void Fill(const std::vector<std::string>& items, const std::vector<std::string>& included);
    void ViewItem(const std::string& item);

    TNToNItemMapOptions* FMap = nullptr;
    TNItemSourceSetOptions* FSet = nullptr;
};

} // namespace tabulex::ui
