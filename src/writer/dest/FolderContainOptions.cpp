#include "writer/dest/FolderContainOptions.h"

#include "model/SessionObjectFactory.h"
#include "writer/dest/FileDestOptions.h"

namespace tabulex {

TFolderContainOptions::TFolderContainOptions(const std::string& destType)
    : FExportOptions(TSessionObjectFactory::Current().NewFileExportOptions(destType)) {}

TFolderContainOptions::~TFolderContainOptions() = default;

void TFolderContainOptions::Save(TIniFile& file, const std::string& section) const {
    FFolder.Save(file, section);
    FExportOptions->Save(file, section);
}

void TFolderContainOptions::Load(const TIniFile& file, const std::string& section) {
    FFolder.Load(file, section);
    FExportOptions->Load(file, section);
}

bool TFolderContainOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TFolderContainOptions&>(other);
    return FFolder.Equals(o.FFolder) && FExportOptions->Equals(*o.FExportOptions);
}

void TFolderContainOptions::ConfigItem(const std::string& sourceName, const std::string& destName,
                                       TFileDestOptions& dest) {
    dest.FileOptions().FileName = InFolder(
        FFolder.DestFolder, CleanName(sourceName) + "." + FExportOptions->DefaultExtension());
    dest.FileOptions().Encoding = FFolder.Encoding;
    dest.ExportOptions().Assign(*FExportOptions);
    dest.ExportOptions().SetItemName(destName);
}

} // namespace tabulex
