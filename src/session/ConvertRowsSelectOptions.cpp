#include "session/ConvertRowsSelectOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"

namespace tabulex {

void TConvertRowsSelectOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "LoadRowsType", LoadRowsType);
    file.WriteInteger(section, "LoadRows", LoadRows);
    file.WriteInteger(section, "SkipRows", SkipRows);
}

void TConvertRowsSelectOptions::Load(const TIniFile& file, const std::string& section) {
    LoadRowsType = file.ReadString(section, "LoadRowsType");
    LoadRows = static_cast<int>(file.ReadInteger(section, "LoadRows", 0));
    SkipRows = static_cast<int>(file.ReadInteger(section, "SkipRows", 0));
}

bool TConvertRowsSelectOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TConvertRowsSelectOptions&>(other);
    return LoadRowsType == o.LoadRowsType && LoadRows == o.LoadRows && SkipRows == o.SkipRows;
}

bool TConvertRowsSelectOptions::IsPart() const {
    return LowerCase(LoadRowsType) == "part";
}

} // namespace tabulex
