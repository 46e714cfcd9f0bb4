#pragma once

#include "platform/ClassName.h"
#include "ui/framework/UIPackage.h"

#include <memory>
#include <string>

namespace tabulex {
class TConvertTypeOptions;
}

namespace tabulex::ui {

//! The packages of one wizard, in their fixed order: source area, destination area, item
//! map, field map, preview, rows select, run page, miscellaneous. The areas this program
//! does not yet show are empty packages.
class TConvertUIPackage : public TNamed<TConvertUIPackage, TUIPackage> {
public:
    explicit TConvertUIPackage(const TConvertTypeOptions& typeOptions);
    ~TConvertUIPackage() override;
    //! Binds all eight packages to one form, in order.
    void BindControls(QWidget* form) override;

    TUIPackage& Package(int index) const { return *FPackages.at(static_cast<std::size_t>(index)); }
    //! Replaces package index (0 to 7), e.g. with the source area of a wizard kind.
    void SetPackage(int index, std::unique_ptr<TUIPackage> package);
    const TConvertTypeOptions& TypeOptions() const { return FTypeOptions; }

    enum { SourceArea, DestArea, ItemMap, FieldMap, Preview, RowsSelect, Execute, Misc, Count };

private:
    const TConvertTypeOptions& FTypeOptions;
    std::vector<std::unique_ptr<TUIPackage>> FPackages;
};

//! The destination type without "Set": "CsvSet" gives "Csv".
std::string DestBaseType(const TConvertTypeOptions& typeOptions);

} // namespace tabulex::ui
