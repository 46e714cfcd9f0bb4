#pragma once

#include "ui/framework/DataConvertView.h"
#include "ui/framework/UIPackage.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tabulex {
class TDataConvertModel;
class TSourceOptions;
} // namespace tabulex

namespace tabulex::ui {

//! Moves values between one option object of the session and the view over one package;
//! may own sub-controllers for sub-areas. It borrows the option object and the package.
class TDataConvertController {
public:
    using TChange = std::function<void(QObject* sender)>;

    TDataConvertController();
    virtual ~TDataConvertController();
    TDataConvertController(const TDataConvertController&) = delete;
    TDataConvertController& operator=(const TDataConvertController&) = delete;

    virtual std::string_view ClassName() const { return "TDataConvertController"; }

    //! Copies the control values into the option object.
    virtual void SaveOptions() {}
    //! Copies the option values into the controls, without running change handlers.
    virtual void LoadOptions() {}
    //! Creates the view over the controls of the bound package.
    virtual void InitUI() {}
    //! Hands each sub-controller its part of the package; a controller with
    //! sub-controllers must supply it.
    virtual void InitUIForSubControllers();
    //! Controller-level validity test.
    virtual bool CheckOptions() { return true; }
    //! Keeps the option object; overrides pass sub-objects on to their sub-controllers.
    virtual void SetOptions(TDataConvertModel* options) { FOptions = options; }

    //! The source of the session changed (new table, new columns).
    virtual void SourceChanged(TSourceOptions* source) {}
    //! The destination of the session changed (file, format settings).
    virtual void DestChanged() {}

    //! Keeps the package, builds the view and hooks it, then inits the sub-controllers.
    void Init(TUIPackage* package);
    //! LoadOptions, then every sub-controller's; failures become "Can not load session".
    void LoadSessionOptions();
    //! Every sub-controller's SaveSessionOptions, then SaveOptions; failures become
    //! "Can not save session".
    void SaveSessionOptions();
    //! The view's, then CheckOptions, then each sub-controller's, stopping at the first false.
    bool Validate();
    //! The view reported a change: save, then pass it on.
    void ViewChanged(QObject* sender);
    //! Raises OnChange, when set, after letting the option object refresh itself.
    void DoChange(QObject* sender);
    void SaveAndNotify();

    TDataConvertView* View() const { return FView.get(); }
    TUIPackage* Package() const { return FPackage; }
    TDataConvertModel* Options() const { return FOptions; }
    const std::vector<TDataConvertController*>& SubControllers() const { return FSubControllers; }

    TChange OnChange;

protected:
    //! Lets the option object re-read what it derives from elsewhere before a change travels.
    virtual void RefreshOptions() {}
    void SetView(std::unique_ptr<TDataConvertView> view) { FView = std::move(view); }
    void AddSubController(TDataConvertController* controller) {
        FSubControllers.push_back(controller);
    }

    TUIPackage* FPackage = nullptr;
    TDataConvertModel* FOptions = nullptr;

private:
    std::unique_ptr<TDataConvertView> FView;
    std::vector<TDataConvertController*> FSubControllers;
};

} // namespace tabulex::ui
