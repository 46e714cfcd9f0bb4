/*
 * Declares a destination-set container for a folder of files. It keeps the folder settings by
 * value and owns one file-export options object, reports the folder, and fills each item's file
 * destination through ConfigItem.
 */
#pragma once

#include "writer/FileExportOptions.h"
#include "writer/dest/DestFolderOptions.h"
#include "writer/dest/DestSetContainOptions.h"

#include <memory>

namespace tabulex {

//! A folder of text-format files (every format but Excel), one file per item.
class TFolderContainOptions : public TDestSetContainOptions {
public:
    explicit TFolderContainOptions(const std::string& destType);
    ~TFolderContainOptions() override;

    std::string_view ClassName() const override { return "TFolderContainOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void ConfigItem(const std::string& sourceName, const std::string& destName,
                    TFileDestOptions& dest) override;
    // The folder reported is the DestFolder field of the folder settings.
    std::string Folder() const override { return FFolder.DestFolder; }

    TDestFolderOptions& FolderOptions() { return FFolder; }
    // Dereferences the owned pointer with no null check and hands out a reference, not a copy.
    TFileExportOptions& ExportOptions() { return *FExportOptions; }

private:
    TDestFolderOptions FFolder;
    std::unique_ptr<TFileExportOptions> FExportOptions;
};

} // namespace tabulex
