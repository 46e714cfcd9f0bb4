#pragma once

#include "model/DataConvertModel.h"

namespace tabulex {

//! The folder of a files-per-item destination and the encoding of its files.
class TDestFolderOptions : public TDataConvertModel {
public:
    TDestFolderOptions();

    std::string_view ClassName() const override { return "TDestFolderOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    std::string DestFolder;
    std::string Encoding = "ANSI";
};

} // namespace tabulex
