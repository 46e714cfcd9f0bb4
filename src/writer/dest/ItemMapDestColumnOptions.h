#pragma once

#include "model/DataConvertModel.h"

#include <string>
#include <vector>

namespace tabulex {

class TSourceSetOptions;

//! One row of an N-to-N item map: a source item, its destination name and whether it runs.
struct TItemMapItem {
    bool Selected = false;
    std::string SourceName;
    std::string DestName;
    bool operator==(const TItemMapItem&) const = default;
};

using TItemMapItems = std::vector<TItemMapItem>;

//! The destination column of the item map; it stores nothing in the session file.
class TItemMapDestColumnOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TItemMapDestColumnOptions"; }
    void Save(TIniFile&, const std::string&) const override {}
    void Load(const TIniFile&, const std::string&) override {}
    bool Equals(const TDataConvertModel&) const override { return true; }

    void SetItems(const TItemMapItems* items, TSourceSetOptions* sourceSet);
    //! The destination name of item index.
    virtual std::string DestName(int index) const;
    //! Lets the column adjust a destination name; this program keeps it as it is.
    virtual std::string CheckDestName(const std::string& name) const { return name; }

protected:
    const TItemMapItems* FItems = nullptr;
    TSourceSetOptions* FSourceSet = nullptr;
};

//! For file destinations: an item's destination is named after its source item.
class TFileItemMapDestColumnOptions : public TItemMapDestColumnOptions {
public:
    std::string_view ClassName() const override { return "TFileItemMapDestColumnOptions"; }
    std::string DestName(int index) const override;
};

} // namespace tabulex
