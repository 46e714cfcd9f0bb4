#pragma once

#include "platform/Object.h"

#include <string>
#include <string_view>

namespace tabulex {

class TIniFile;

//! The base of every option object: its keys live in one section of a session file.
class TDataConvertModel : public TObject {
public:
    std::string_view ClassName() const override { return "TDataConvertModel"; }
    virtual void Save(TIniFile& file, const std::string& section) const = 0;
    virtual void Load(const TIniFile& file, const std::string& section) = 0;
    //! Compares every saved value with an object of the same class.
    virtual bool Equals(const TDataConvertModel& other) const = 0;
    virtual void AfterLoad() {}
    virtual std::string Describe() const;
};

} // namespace tabulex
