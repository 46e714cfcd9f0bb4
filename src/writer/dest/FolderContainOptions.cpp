/*
 * Holds a folder destination's shared settings, the folder, the encoding and one format's export
 * options, and passes them on to each item's file options. ConfigItem builds the item's file name
 * and claims it, so no file is written twice in one run. It then copies the encoding and the
 * export options into the item's destination.
 */
#include "writer/dest/FolderContainOptions.h"

#include "log/Log.h"
#include "model/SessionObjectFactory.h"
#include "platform/OutputFile.h"
#include "platform/Strings.h"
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
    // The name is the folder joined with the cleaned source name, a dot and the format's default
    // extension.
    const std::string name = InFolder(FFolder.DestFolder, CleanName(sourceName) + "." +
                                                              FExportOptions->DefaultExtension());
    // Different item names can clean to one file name; a file of this run is never replaced
    // by a later item of the same run.
    dest.FileOptions().FileName = TOutputFile::ClaimName(name);
    // A different name back from ClaimName means another item of this run already took the name.
    // The warning goes to both the default logger and the "cmdline" logger.
    if (dest.FileOptions().FileName != name) {
        std::string message = "The file \"" + EscapeControls(name, false) +
                              "\" is already written by this run; \"" +
                              EscapeControls(sourceName, false) + "\" goes to \"" +
                              EscapeControls(dest.FileOptions().FileName, false) + "\".";
        TLog::GetLogger().Warn(message);
        TLog::GetLogger("cmdline").Warn(message);
    }
    dest.FileOptions().Encoding = FFolder.Encoding;
    // Assign copies the shared export options first, and SetItemName then sets this item's name.
    // In the other order, Assign could overwrite the name.
    dest.ExportOptions().Assign(*FExportOptions);
    dest.ExportOptions().SetItemName(destName);
}

} // namespace tabulex
