/*
 * Stores a folder destination's folder and encoding in an INI section, in the same way as the
 * one-file options. DestFolder falls back to DataFolder, and the encoding comes from ReadEncoding.
 */
#include "writer/dest/DestFolderOptions.h"

#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "writer/dest/DestFileOptions.h"

namespace tabulex {

// The default is export_tables under the documents folder, until Load replaces it.
TDestFolderOptions::TDestFolderOptions()
    : DestFolder((DocumentsFolder() / "export_tables").string()) {}

void TDestFolderOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "DestFolder", DestFolder);
    file.WriteString(section, "Encoding", Encoding);
}

void TDestFolderOptions::Load(const TIniFile& file, const std::string& section) {
    DestFolder = file.ReadString(section, "DestFolder");
    if (DestFolder.empty())
        DestFolder = file.ReadString(section, "DataFolder");
    DestFolder = NativePath(DestFolder);
    Encoding = ReadEncoding(file, section);
}

bool TDestFolderOptions::Equals(const TDataConvertModel& other) const {
    // The caller must pass another TDestFolderOptions; the cast is not checked.
    const auto& o = static_cast<const TDestFolderOptions&>(other);
    return DestFolder == o.DestFolder && Encoding == o.Encoding;
}

} // namespace tabulex
