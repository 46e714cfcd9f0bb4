#include "session/ConvertMiscOptions.h"

#include "platform/IniFile.h"

namespace tabulex {

void TConvertMiscOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteInteger(section, "ErrorsToAllow", ErrorsToAllow);
    file.WriteString(section, "LogFile", LogFile);
}

void TConvertMiscOptions::Load(const TIniFile& file, const std::string& section) {
    ErrorsToAllow =
        static_cast<int>(file.ReadInteger(section, "ErrorsToAllow", DefaultErrorsToAllow));
    LogFile = file.ReadString(section, "LogFile");
}

bool TConvertMiscOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TConvertMiscOptions&>(other);
    return ErrorsToAllow == o.ErrorsToAllow && LogFile == o.LogFile;
}

} // namespace tabulex
