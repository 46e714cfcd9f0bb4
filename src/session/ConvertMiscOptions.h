#pragma once

#include "model/DataConvertModel.h"

namespace tabulex {

//! Run options of a session: the error limit of each item and the wizard's log file.
class TConvertMiscOptions : public TDataConvertModel {
public:
    //! What a session file without the key gets.
    static constexpr int DefaultErrorsToAllow = 50;

    std::string_view ClassName() const override { return "TConvertMiscOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    //! An item stops once more records than this failed; 0 means no limit.
    int ErrorsToAllow = 0;
    std::string LogFile;
};

} // namespace tabulex
