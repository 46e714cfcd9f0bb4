#pragma once

#include "model/DataConvertModel.h"
#include "platform/ClassName.h"

#include <string>
#include <vector>

namespace tabulex {

//! The items (tables) a many-item session covers, in the order chosen.
class TSourceItemsOptions : public TNamed<TSourceItemsOptions, TDataConvertModel> {
public:
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    //! The item names a session file lists, under any of the keys older files use:
    //! "SelectedItems", "SelectedTables", "Tables", "Collections" (comma-delimited) or
    //! "TableMaps" (flag#name entries joined by "|").
    static std::vector<std::string> ReadItems(const TIniFile& file, const std::string& section);

    std::vector<std::string> SelectedItems;
};

} // namespace tabulex
