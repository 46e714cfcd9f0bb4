/*
 * Stores a one-file destination's file name and encoding in an INI section. When the current keys
 * are empty, it reads the older key names instead.
 */
#include "writer/dest/DestFileOptions.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace tabulex {

std::string ReadEncoding(const TIniFile& file, const std::string& section) {
    std::string encoding = file.ReadString(section, "Encoding");
    // A missing or empty Encoding falls back to the UseUnicode flag: true gives "Unicode", and
    // false or absent gives "ANSI".
    if (encoding.empty())
        encoding = file.ReadBool(section, "UseUnicode", false) ? "Unicode" : "ANSI";
    return encoding;
}

void TDestFileOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "DestFile", FileName);
    file.WriteString(section, "Encoding", Encoding);
}

void TDestFileOptions::Load(const TIniFile& file, const std::string& section) {
    FileName = file.ReadString(section, "DestFile");
    // Older sections named the file under DataFile.
    if (FileName.empty())
        FileName = file.ReadString(section, "DataFile");
    FileName = NativePath(FileName);
    Encoding = ReadEncoding(file, section);
}

bool TDestFileOptions::Equals(const TDataConvertModel& other) const {
    // The caller must pass another TDestFileOptions; the cast is not checked.
    const auto& o = static_cast<const TDestFileOptions&>(other);
    return FileName == o.FileName && Encoding == o.Encoding;
}

} // namespace tabulex
