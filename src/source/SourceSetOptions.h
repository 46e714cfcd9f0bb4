#pragma once

#include "session/DataConvertModel.h"

#include <string>
#include <vector>

namespace tabulex {

class TSourceOptions;

//! The source side of a session: one source options object, switched from item to item.
class TSourceSetOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TSourceSetOptions"; }
    virtual int ItemCount() const = 0;
    //! Makes chosen item index (from 0) the current one.
    virtual void ConfigItem(int index) = 0;
    //! Makes the item of that source name the current one.
    virtual void ConfigItemByName(const std::string& sourceName) = 0;
    //! The short item name destinations are named after, for a source name.
    virtual std::string ItemNameOf(const std::string& sourceName) const = 0;
    virtual TSourceOptions& SourceOptions() = 0;
    virtual std::string Description() const = 0;
};

} // namespace tabulex
