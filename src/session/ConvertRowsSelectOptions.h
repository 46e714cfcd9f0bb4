#pragma once

#include "model/DataConvertModel.h"

namespace tabulex {

//! Which rows a session reads: all of them, or a window after some skipped rows.
class TConvertRowsSelectOptions : public TDataConvertModel {
public:
    std::string_view ClassName() const override { return "TConvertRowsSelectOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    //! True when LoadRowsType selects a window ("part" in any letter case).
    bool IsPart() const;

    std::string LoadRowsType;
    int LoadRows = 0;
    int SkipRows = 0;
};

} // namespace tabulex
