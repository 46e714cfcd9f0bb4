/*
 * Holds the eight packages of one wizard by slot index. Every slot starts as a plain
 * TPartUIPackage, except the destination area and field map, which depend on the type options.
 * BindControls binds all packages to one form in slot order. A package swapped in with SetPackage
 * is bound only by a BindControls call made after the swap.
 */
#include "ui/session/ConvertUIPackage.h"

#include "model/ConvertTypeOptions.h"
#include "ui/columnmap/FileColumnMapController.h"
#include "ui/dest/DestPackages.h"

namespace tabulex::ui {

std::string DestBaseType(const TConvertTypeOptions& typeOptions) {
    // Asks TConvertTypeOptions::BaseType for the destination type's base form.
    return TConvertTypeOptions::BaseType(typeOptions.DestType);
}

// Only a reference to typeOptions is kept, so those options must outlive the package.
TConvertUIPackage::TConvertUIPackage(const TConvertTypeOptions& typeOptions)
    : FTypeOptions(typeOptions) {
    // Every slot is filled first so the indexed assignments below have elements to replace.
    for (int i = 0; i < Count; ++i)
        FPackages.push_back(std::make_unique<TPartUIPackage>());
    const std::string dest = DestBaseType(typeOptions);
    // N-to-N types get the N-item destination set package; other types get the single-file
    // destination package.
    if (typeOptions.IsNToN())
        FPackages[DestArea] = std::make_unique<TNItemDestSetUIPackage>(dest);
    else
        FPackages[DestArea] = std::make_unique<TFileDestUIPackage>(dest);
    FPackages[FieldMap] = std::make_unique<TFieldMapUIPackage>();
}

TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::BindControls(QWidget* form) {
    for (auto& package : FPackages)
        package->BindControls(form);
}

void TConvertUIPackage::SetPackage(int index, std::unique_ptr<TUIPackage> package) {
    // at() throws std::out_of_range for an index outside 0 to 7.
    FPackages.at(static_cast<std::size_t>(index)) = std::move(package);
}

} // namespace tabulex::ui
