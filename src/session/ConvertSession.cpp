#include "session/ConvertSession.h"

#include "log/Log.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/dest/ItemMapOptions.h"

#include <filesystem>

namespace tabulex {

void TTaskSession::ApplyFileSetting(const TSessionFileSetting& setting) {
    RecentList.Bind(std::string(kAppKeyPath) + "\\" + setting.RecentListName);
    Filter = setting.Filter;
    DefaultExt = setting.DefaultExt;
    Section = setting.Section;
}

TConvertSession::TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                                 TSessionObjectFactory& factory)
    : FFactory(factory), FTypeOptions(std::move(typeOptions)),
      FSourceSet(factory.NewSourceSetOptions(*FTypeOptions)),
      FDestSet(factory.NewDestSetOptions(*FTypeOptions)),
      FItemMap(factory.NewItemMapOptions(*FTypeOptions)),
      FRowsSelect(std::make_unique<TConvertRowsSelectOptions>()),
      FMisc(std::make_unique<TConvertMiscOptions>()) {
    FItemMap->SetSourceSet(FSourceSet.get());
    FItemMap->SetDestSet(FDestSet.get());
    FDestSet->DestOptions().ExportOptions().SetSessionSourceType(FTypeOptions->SourceType);
    FModels = {FTypeOptions.get(), FSourceSet.get(),  FDestSet.get(),
               FItemMap.get(),     FRowsSelect.get(), FMisc.get()};
}

TConvertSession::~TConvertSession() = default;

int TConvertSession::ItemCount() const {
    return FItemMap->ItemCount();
}

void TConvertSession::ConfigOne(int index) {
    FItemMap->ConfigOne(index);
    for (const TDataConvertModel* model : FModels)
        TLog::GetLogger().Debug(model->Describe());
}

void TConvertSession::AfterConvertOne(int index) {
    FItemMap->AfterConvertOne(index);
}

std::string TConvertSession::SourceItemName() {
    return FSourceSet->SourceOptions().ItemName;
}

std::string TConvertSession::DestItemName() {
    return FDestSet->DestOptions().DestItemName();
}

std::string TConvertSession::Describe() const {
    return "From : " + FSourceSet->Description() + "\r\nTo : " + FDestSet->Description();
}

void TConvertSession::SaveToFile(const std::string& fileName) {
    FileName = fileName;
    std::error_code ignored;
    if (std::filesystem::exists(fileName, ignored))
        std::filesystem::copy_file(fileName, fileName + ".bak",
                                   std::filesystem::copy_options::overwrite_existing, ignored);
    RecentList.Add(fileName);
    SaveModels(fileName);
}

void TConvertSession::SaveModels(const std::string& fileName) const {
    std::string section = Section.empty() ? "Convert" : Section;
    TIniFile file(fileName);
    for (const TDataConvertModel* model : FModels)
        model->Save(file, section);
    file.Save();
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
    FileName = fileName;
    try {
        RecentList.Add(fileName);
    } catch (const std::exception& e) {
        // The recent list is a convenience of the windows; it never stops a run.
        TLog::GetLogger().Warn(std::string("The recent session list cannot be written: ") +
                               e.what());
        TLog::GetLogger("cmdline").Warn(std::string("The recent session list cannot be written: ") +
                                        e.what());
    }
    LoadFromIni(TIniFile(fileName), std::filesystem::path(fileName).extension().string());
}

void TConvertSession::LoadFromIni(const TIniFile& file, const std::string& extension) {
    if (Section.empty())
        Section = "Convert";
    for (TDataConvertModel* model : FModels) {
        model->Load(file, Section);
        model->AfterLoad();
    }
    if (FTypeOptions->ConvertType.empty())
        FTypeOptions->ConvertType = FFactory.TypeOfExtension(extension);
}

bool TConvertSession::Equals(const TConvertSession& other) const {
    if (FModels.size() != other.FModels.size())
        return false;
    for (std::size_t i = 0; i < FModels.size(); ++i)
        if (!FModels[i]->Equals(*other.FModels[i]))
            return false;
    return true;
}

bool TConvertSession::IsBlank() const {
    return FileName.empty() && (FDestSet->Description().empty() || ItemCount() == 0);
}

std::unique_ptr<TConvertSession> TConvertSession::NewOfSameType() const {
    auto session = std::make_unique<TConvertSession>(FTypeOptions->Copy(), FFactory);
    session->ApplyFileSetting(FFactory.FileSettingOf(FTypeOptions->ConvertType));
    return session;
}

bool TConvertSession::IsModified() const {
    if (FileName.empty())
        return true;
    std::unique_ptr<TConvertSession> saved = NewOfSameType();
    saved->LoadFromFile(FileName);
    return !Equals(*saved);
}

std::string TConvertSession::Caption() const {
    return FileName.empty() ? Describe() : FileName;
}

} // namespace tabulex
