#pragma once

#include "model/DataConvertModel.h"

#include <string>

namespace tabulex {

class TFileDestOptions;

//! A folder of files, one per item: it names each item's file and sets up its options.
class TDestSetContainOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TDestSetContainOptions"; }
    //! Points dest at the file of source item sourceName, written as item destName.
    virtual void ConfigItem(const std::string& sourceName, const std::string& destName,
                            TFileDestOptions& dest) = 0;
    virtual std::string Folder() const = 0;

    //! A source name made safe as a file name inside the folder.
    static std::string CleanName(const std::string& name);
    //! folder + "/" + name, or name alone when there is no folder.
    static std::string InFolder(const std::string& folder, const std::string& name);
};

} // namespace tabulex
