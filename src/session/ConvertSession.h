#pragma once

#include "model/ConvertTypeOptions.h"
#include "model/SessionObjectFactory.h"
#include "session/RecentList.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TDestSetOptions;
class TItemMapOptions;
class TSourceSetOptions;

//! The file-bound part of a session: its file name, backup and recent-file list.
class TTaskSession : public TObject {
public:
    std::string_view ClassName() const override { return "TTaskSession"; }
    void ApplyFileSetting(const TSessionFileSetting& setting);

    TRecentList RecentList;
    std::string Filter;
    std::string DefaultExt;
    std::string Section;
    std::string FileName;
};

//! One export job: six option objects in a fixed order, saved and loaded as a unit. The
//! executor points them at one item at a time (ConfigOne) and runs it.
class TConvertSession : public TTaskSession {
public:
    TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                    TSessionObjectFactory& factory);
    ~TConvertSession() override;

    std::string_view ClassName() const override { return "TConvertSession"; }

    int ItemCount() const;
    //! Points the source and destination options at item index (from 0).
    void ConfigOne(int index);
    void AfterConvertOne(int index);
    std::string SourceItemName();
    std::string DestItemName();
    std::string Describe() const;

    //! Saves to fileName, keeping an earlier file as fileName + ".bak".
    void SaveToFile(const std::string& fileName);
    //! Writes every option object into fileName, leaving FileName and the recent list alone.
    void SaveModels(const std::string& fileName) const;
    void LoadFromFile(const std::string& fileName);
    //! Loads a session file's text; extension (".uld"...) gives the type a file leaves out.
    //! Neither FileName nor the recent list change.
    void LoadFromIni(const TIniFile& file, const std::string& extension);
    bool Equals(const TConvertSession& other) const;
    bool IsBlank() const;
    std::unique_ptr<TConvertSession> NewOfSameType() const;
    bool IsModified() const;
    std::string Caption() const;

    TConvertTypeOptions& ConvertTypeOptions() { return *FTypeOptions; }
    const TConvertTypeOptions& ConvertTypeOptions() const { return *FTypeOptions; }
    TSourceSetOptions& SourceSet() { return *FSourceSet; }
    TDestSetOptions& DestSet() { return *FDestSet; }
    TItemMapOptions& ItemMap() { return *FItemMap; }
    TConvertRowsSelectOptions& RowsSelectOptions() { return *FRowsSelect; }
    TConvertMiscOptions& MiscOptions() { return *FMisc; }
    const std::vector<TDataConvertModel*>& Models() const { return FModels; }

private:
    TSessionObjectFactory& FFactory;
    std::unique_ptr<TConvertTypeOptions> FTypeOptions;
    std::unique_ptr<TSourceSetOptions> FSourceSet;
    std::unique_ptr<TDestSetOptions> FDestSet;
    std::unique_ptr<TItemMapOptions> FItemMap;
    std::unique_ptr<TConvertRowsSelectOptions> FRowsSelect;
    std::unique_ptr<TConvertMiscOptions> FMisc;
    std::vector<TDataConvertModel*> FModels;
};

} // namespace tabulex
