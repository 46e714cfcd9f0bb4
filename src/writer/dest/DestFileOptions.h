#pragma once

#include "model/DataConvertModel.h"

namespace tabulex {

//! The file of a one-file destination and its text encoding.
class TDestFileOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TDestFileOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    std::string FileName;
    std::string Encoding;
};

//! Reads "Encoding", or from older files the "UseUnicode" flag.
std::string ReadEncoding(const TIniFile& file, const std::string& section);

} // namespace tabulex
