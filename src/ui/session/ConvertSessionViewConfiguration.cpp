/*
 * Builds and wires the wizard's eight controllers over one session. The constructor creates one
 * controller per package slot and replaces the destination set and field map with type-specific
 * ones. It then hooks change callbacks, registers every controller with the form mapper, attaches
 * each to its options in the session, hands database users the shared worker, and finally binds
 * each controller to its package. SaveSessionFile validates the controllers, saves them into the
 * session and writes the file. LoadSessionFile reads the file on the worker and, in the done step,
 * refreshes the field map and loads every controller from the session.
 */
#include "ui/session/ConvertSessionViewConfiguration.h"

#include "log/Log.h"
#include "platform/IniFile.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "session/ConvertSession.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/SourceOptions.h"
#include "source/SourceSetOptions.h"
#include "ui/columnmap/FileColumnMapController.h"
#include "ui/dest/DestFolderController.h"
#include "ui/dest/FileDestController.h"
#include "ui/pages/RunController.h"
#include "ui/pages/SetControllers.h"
#include "ui/pages/SourceControllers.h"
#include "ui/pages/SummaryControllers.h"
#include "ui/run/DbWorker.h"
#include "writer/dest/DestSetOptions.h"
#include "writer/dest/FileDestOptions.h"
#include "writer/dest/ItemMapOptions.h"

namespace tabulex::ui {

namespace {

//! The controller of a wizard area, chosen by the package its page was bound with; an area
//! without a page (an empty package) gets the plain controller.
std::unique_ptr<TDataConvertController> NewAreaController(TUIPackage& package) {
    // The casts are tried in this order and the first matching package type decides. Any other
    // package, including an empty one, gets the base controller.
    if (dynamic_cast<TTableSourceUIPackage*>(&package))
        return std::make_unique<TTableSourceController>();
    if (dynamic_cast<TQuerySourceUIPackage*>(&package))
        return std::make_unique<TQuerySourceController>();
    if (dynamic_cast<TSchemaChoiceUIPackage*>(&package))
        return std::make_unique<TSchemaChoiceController>();
    if (dynamic_cast<TItemMapUIPackage*>(&package))
        return std::make_unique<TNToNItemMapController>();
    if (dynamic_cast<TConvertRowsSelectUIPackage*>(&package))
        return std::make_unique<TConvertRowsSelectController>();
    if (dynamic_cast<TConvertMiscUIPackage*>(&package))
        return std::make_unique<TConvertMiscController>();
    if (dynamic_cast<TOutputUIPackage*>(&package))
        return std::make_unique<TConvertSessionExecuteController>();
    return std::make_unique<TDataConvertController>();
}

//! The worker of the published source's connection, which the main window shares; a
//! worker of its own when nothing is published.
std::shared_ptr<TDbWorker> SourceWorker() {
    // TDbWorker::Of returns the worker of the published source's connection, so the pages and the
    // main window queue database work on the same worker.
    if (TDBObjectFactory::HasSource())
        return TDbWorker::Of(TDBObjectFactory::Source().Logon().Connection());
    return std::make_shared<TDbWorker>();
}

} // namespace

void TConvertSessionFormMapper::LoadAll() {
    for (TDataConvertController* controller : FControllers)
        controller->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll() {
    for (TDataConvertController* controller : FControllers)
        controller->SaveSessionOptions();
}

// Stops at the first controller that fails, so the later ones are not validated.
bool TConvertSessionFormMapper::ValidateAll() {
    for (TDataConvertController* controller : FControllers)
        if (!controller->Validate())
            return false;
    return true;
}

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSession& session,
                                                                   TConvertUIPackage& package)
    : FSession(session), FPackage(package), FWorker(SourceWorker()),
      FGuard(std::make_unique<QObject>()) {
    const TConvertTypeOptions& type = session.ConvertTypeOptions();
    const std::string dest = DestBaseType(type);
    // 1. Create, in the fixed order.
    FControllers.resize(Count);
    for (int i = 0; i < Count; ++i)
        FControllers[static_cast<std::size_t>(i)] = NewAreaController(package.Package(i));
    // The DestSet and FieldMap slots are replaced whatever their packages produced. N-to-N types
    // get the N-item destination set controller; other types get the single-item one, built with
    // the base destination type such as "Csv".
    if (type.IsNToN())
        FControllers[DestSet] = std::make_unique<TNItemDestSetController>(dest);
    else
        FControllers[DestSet] = std::make_unique<T1ItemDestSetController>(dest);
    FControllers[FieldMap] = std::make_unique<TFileColumnMapController>();
    // These callbacks capture this. They stay valid because FControllers owns the controllers and
    // is destroyed with the configuration.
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
    FControllers[RowsSelect]->SetOptions(&session.RowsSelectOptions());
    FControllers[Misc]->SetOptions(&session.MiscOptions());
    // The item map receives the source set only when it is the N-to-N controller. The cast yields
    // null when the session's source set is not a TNItemSourceSetOptions.
    if (auto* map = dynamic_cast<TNToNItemMapController*>(FControllers[ItemMap].get()))
        map->SetSourceSet(dynamic_cast<TNItemSourceSetOptions*>(&session.SourceSet()));
    if (auto* run = dynamic_cast<TConvertSessionExecuteController*>(FControllers[Execute].get()))
        run->SetSession(&session);
    // Each controller that implements TUsesDbWorker gets a raw pointer to the worker, and FWorker
    // keeps a share of that worker for the configuration's life.
    for (auto& controller : FControllers)
        if (auto* user = dynamic_cast<TUsesDbWorker*>(controller.get()))
            user->SetWorker(FWorker.get());
    // The column map gets the source and destination options before Init binds it.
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
    // The static_cast relies on the constructor having placed a TFileColumnMapController in the
    // FieldMap slot.
    return static_cast<TFileColumnMapController&>(*FControllers[FieldMap]);
}

void TConvertSessionViewConfiguration::SourceSetChanged() {
    // Only the destination set, item map, field map and preview controllers are told; the
    // remaining controllers are not notified.
    TSourceOptions* source = &FSession.SourceSet().SourceOptions();
    FControllers[DestSet]->SourceChanged(source);
    FControllers[ItemMap]->SourceChanged(source);
    FControllers[FieldMap]->SourceChanged(source);
    FControllers[Preview]->SourceChanged(source);
}

bool TConvertSessionViewConfiguration::SaveSessionFile(const std::string& fileName) {
    // Nothing is written when validation fails. SaveAll copies the page values into the session
    // before it is written, and any exception from SaveToFile propagates to the caller.
    if (!FMapper.ValidateAll())
        return false;
    FMapper.SaveAll();
    FSession.SaveToFile(fileName);
    return true;
}

void TConvertSessionViewConfiguration::LoadSessionFile(
    const std::string& fileName, std::function<void(const std::string&)> loaded) {
    TLog::GetLogger().Debug("Load session file: " + fileName);
    // Loading reads the source's columns and sample from the database, off the window's
    // thread. A table the database no longer has must not keep the session from the pages,
    // which name what is missing; the reading error goes to the log.
    FWorker->Post(
        [session = &FSession, fileName] {
            session->FileName = fileName;
            try {
                // A recent list that cannot be written only produces a warning; the load goes on.
                session->RecentList.Add(fileName);
            } catch (const std::exception& e) {
                TLog::GetLogger().Warn(std::string("The recent session list cannot be written: ") +
                                       e.what());
            }
            TIniFile file(fileName);
            for (TDataConvertModel* model : session->Models()) {
                // Each model loads from the session's Section, or from "Convert" when none is set.
                // Only AfterLoad is caught here, so one model's failure there does not stop the
                // following models.
                model->Load(file, session->Section.empty() ? "Convert" : session->Section);
                try {
                    model->AfterLoad();
                } catch (const std::exception& e) {
                    TLog::GetLogger().Warn("Load session file " + fileName + ": " + e.what());
                }
            }
        },
        FGuard.get(),
        [this, loaded = std::move(loaded)](const std::string& error) {
            // The map lists the loaded source's columns before the stored choice is put on them.
            FControllers[FieldMap]->SourceChanged(&FSession.SourceSet().SourceOptions());
            // Runs after the field map has listed the new source's columns, so the stored choices
            // are applied to those columns.
            FMapper.LoadAll();
            // loaded is optional; when present it receives the reading error, or "".
            if (loaded)
                loaded(error);
        });
}

} // namespace tabulex::ui
