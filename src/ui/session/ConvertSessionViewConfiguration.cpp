#include "ui/session/ConvertSessionViewConfiguration.h"

#include "log/Log.h"
#include "session/ConvertSession.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "ui/columnmap/FileColumnMapController.h"
#include "ui/dest/DestFolderController.h"
#include "ui/dest/FileDestController.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/dest/ItemMapOptions.h"

namespace tabulex::ui {

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* controller : FControllers)
        controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* controller : FControllers)
        controller->SaveSessionOptions();
}

bool TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* controller : FControllers)
        if (!controller->Validate())
            return false;
    return true;
}

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& package)
    : FSession(session), FPackage(package) {
    const TConvertTypeOptions& type = session.ConvertTypeOptions();
    const std::string dest = DestBaseType(type);
    // 1. Create, in the fixed order; the areas still to come are plain controllers.
    FControllers.resize(Count);
    for (auto& controller : FControllers)
        controller = std::make_unique<TDataConvertController>();
    if (type.IsNToN())
        FControllers[DestSet] = std::make_unique<TNItemDestSetController>(dest);
    else
        FControllers[DestSet] = std::make_unique<T1ItemDestSetController>(dest);
    FControllers[FieldMap] = std::make_unique<TFileColumnMapController>();
    FControllers[SourceSet]->OnChange = [this](QObject*) { SourceSetChanged(); };
    FControllers[DestSet]->OnChange = [this](QObject*) { DestSetChanged(); };
    FControllers[FieldMap]->OnChange = [this](QObject*) { FieldMapChanged(); };
    // 2. Register with the form mapper.
    for (auto& controller : FControllers)
        FMapper.Add(controller.get());
    // 3. Attach options.
    FControllers[SourceSet]->SetOptions(&session.SourceSet());
    FControllers[DestSet]->SetOptions(&session.DestSet());
    FControllers[ItemMap]->SetOptions(&session.ItemMap());
    ColumnMap().SetSourceAndDest(&session.SourceSet().SourceOptions(),
                                 &session.DestSet().DestOptions());
    // 4. Bind each controller to its package.
    for (int i = 0; i < Count; ++i)
        FControllers[static_cast<std::size_t>(i)]->Init(&package.Package(i));
    // The SQL page checks its update key against the columns the map includes.
    if (auto* one = dynamic_cast<T1ItemDestSetController*>(FControllers[DestSet].get()))
        one->FileDest().ExportController().IncludedDestColumns = [this] {
            return ColumnMap().IncludedDestColumns();
        };
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

TFileColumnMapController& TConvertSessionViewConfiguration::ColumnMap() const {
    return static_cast<TFileColumnMapController&>(*FControllers[FieldMap]);
}

void TConvertSessionViewConfiguration::SourceSetChanged() {
    TSourceOptions* source = &FSession.SourceSet().SourceOptions();
    FControllers[DestSet]->SourceChanged(source);
    FControllers[ItemMap]->SourceChanged(source);
    FControllers[FieldMap]->SourceChanged(source);
    FControllers[Preview]->SourceChanged(source);
}

bool TConvertSessionViewConfiguration::SaveSessionFile(const std::string& fileName) {
    if (!FMapper.ValidateAll())
        return false;
    FMapper.SaveAll();
    FSession.SaveToFile(fileName);
    return true;
}

void TConvertSessionViewConfiguration::LoadSessionFile(const std::string& fileName) {
    TLog::GetLogger().Debug("Load session file: " + fileName);
    FSession.LoadFromFile(fileName);
    // The map lists the loaded source's columns before the stored choice is put on them.
    FControllers[FieldMap]->SourceChanged(&FSession.SourceSet().SourceOptions());
    FMapper.LoadAll();
}

} // namespace tabulex::ui
