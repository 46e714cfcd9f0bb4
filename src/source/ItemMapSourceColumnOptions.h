#pragma once

#include "model/DataConvertModel.h"
#include "platform/ClassName.h"

namespace tabulex {

//! The source column of the N-to-N item map.
class TItemMapSourceColumnOptions : public TNamed<TItemMapSourceColumnOptions, TDataConvertModel> {
public:
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }
};

//! The table items of the map; the item list itself is read by the map.
class TTableItemMapSourceColumnOptions
    : public TNamed<TTableItemMapSourceColumnOptions, TItemMapSourceColumnOptions> {
public:
};

} // namespace tabulex
