#pragma once

#include "platform/ClassName.h"
#include "ui/columnmap/ColumnMapModel.h"
#include "ui/framework/DataConvertController.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <string>
#include <vector>

namespace tabulex {
class TDestOptions;
}

namespace tabulex::ui {

//! The columns map grid and its buttons; the set pages add "Map Columns For Similar Files".
class TFieldMapUIPackage : public TNamed<TFieldMapUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QTableView* grdFields = nullptr;
    QPushButton* btnSelectAll = nullptr;
    QPushButton* btnSelectNone = nullptr;
    QCheckBox* cbMapColumns = nullptr;
    //! Whether the grid shows the IsNumeric column (JSON, SQL and the set pages).
    bool WithIsNumeric = false;
};

//! The grid over its model, the select buttons and the map-columns switch.
class TFileColumnMapView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TFileColumnMapView(TFieldMapUIPackage& package);

    //! "please select table fields." (unless the map is switched off), then "field #n
    //! should not same as field #m please change it." for a repeated destination name.
    bool Validate() override;
    TColumnMapModel& Model() { return *FModel; }
    //! Whether the map is used: always, unless the page's switch is off.
    bool MapUsed() const;
    //! Shows the grid and its buttons only while the map is used.
    void UpdateVisibility();

private:
    TFieldMapUIPackage& FPackage;
    TColumnMapModel* FModel;
};

//! The columns map of a file destination: which source columns are written, under which
//! names, with which date format, null text and numeric mark.
class TFileColumnMapController : public TNamed<TFileColumnMapController, TDataConvertController> {
public:
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    //! Rebuilds the grid from the source's columns and sample rows.
    void SourceChanged(TSourceOptions* source) override;
    //! The source and the destination of the first item; both borrowed.
    void SetSourceAndDest(TSourceOptions* source, TDestOptions* dest);

    //! The destination names of the included rows, in grid order.
    std::vector<std::string> IncludedDestColumns() const;
    TFileColumnMapView& MapView() { return static_cast<TFileColumnMapView&>(*View()); }

private:
    TSourceOptions* FSource = nullptr;
    TDestOptions* FDest = nullptr;
};

//! "Not A Date", then the names of the date format catalogue.
const QStringList& DateFormatChoices();

} // namespace tabulex::ui
