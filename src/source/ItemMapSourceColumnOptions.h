#pragma once

#include "model/DataConvertModel.h"

namespace tabulex {

//! The source column of the N-to-N item map.
class TItemMapSourceColumnOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TItemMapSourceColumnOptions"; }
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
};

//! The table items of the map; the item list itself is read by the map.
class TTableItemMapSourceColumnOptions : public TItemMapSourceColumnOptions {
public:
    std::string_view ClassName() const override { return "TTableItemMapSourceColumnOptions"; }
};

} // namespace tabulex
