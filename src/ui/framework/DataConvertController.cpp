/*
 * Runs the shared life of a controller and its tree of sub-controllers. Init binds the package,
 * builds the view and routes the view's changes back here, then initialises the sub-controllers.
 * Loading, saving and validation walk the tree in fixed orders. A view change first saves the
 * controls into the option object, then lets it refresh, and only then raises OnChange.
 */
#include "ui/framework/DataConvertController.h"

#include "log/Log.h"
#include "ui/framework/UiError.h"

namespace tabulex::ui {

TDataConvertController::TDataConvertController() = default;
TDataConvertController::~TDataConvertController() = default;

void TDataConvertController::InitUIForSubControllers() {
    // A controller with sub-controllers that keeps this base version would leave them without
    // their part of the package, so this version throws instead.
    if (!FSubControllers.empty())
        throw TUiError("Should inherited InitUIForSubControllers for " + std::string(ClassName()));
}

void TDataConvertController::Init(TUIPackage* package) {
    FPackage = package;
    InitUI();
    // InitUI may leave no view; then nothing is hooked and Validate skips the view check.
    if (FView)
        FView->OnChange = [this](QObject* sender) { ViewChanged(sender); };
    InitUIForSubControllers();
}

void TDataConvertController::LoadSessionOptions() {
    try {
        LoadOptions();
        // The controller's own options load before its sub-controllers' options;
        // SaveSessionOptions runs the other way round, children first.
        for (TDataConvertController* sub : FSubControllers)
            sub->LoadSessionOptions();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Class: " + std::string(ClassName()) + ".LoadSessionOptions, " +
                                e.what());
        // Any exception, including a sub-controller's own "Can not load session", is logged with
        // this class's name and replaced, so a deep failure leaves one log line per level.
        throw TUiError("Can not load session");
    }
}

void TDataConvertController::SaveSessionOptions() {
    try {
        for (TDataConvertController* sub : FSubControllers)
            sub->SaveSessionOptions();
        SaveOptions();
    } catch (const std::exception& e) {
        TLog::GetLogger().Error("Class: " + std::string(ClassName()) + ".SaveSessionOptions, " +
                                e.what());
        throw TUiError("Can not save session");
    }
}

bool TDataConvertController::Validate() {
    if (FView && !FView->Validate())
        return false;
    if (!CheckOptions())
        return false;
    for (TDataConvertController* sub : FSubControllers)
        if (!sub->Validate())
            return false;
    return true;
}

void TDataConvertController::ViewChanged(QObject* sender) {
    SaveOptions();
    DoChange(sender);
}

void TDataConvertController::DoChange(QObject* sender) {
    // Without a listener the option refresh is skipped too.
    if (!OnChange)
        return;
    RefreshOptions();
    OnChange(sender);
}

void TDataConvertController::SaveAndNotify() {
    // Saves the whole tree, then raises OnChange with a null sender.
    SaveSessionOptions();
    DoChange(nullptr);
}

} // namespace tabulex::ui
