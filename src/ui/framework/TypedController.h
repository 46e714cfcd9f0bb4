#pragma once

#include "platform/ClassName.h"
#include "ui/framework/DataConvertController.h"
#include "ui/framework/UiError.h"

#include <memory>
#include <type_traits>

namespace tabulex::ui {

//! A controller of one options class over one package class with one view class: the options
//! and the package are checked once, where they arrive, and handed out typed after that, so
//! that no method of the controller casts.
//! class TXmlExportController
//!     : public TTypedController<TXmlExportController, TExportController, TXmlExportOptions,
//!                               TXmlExportUIPackage, TXmlExportView>
template <class TDerived, class TBase, class TOptions, class TPackage, class TView>
class TTypedController : public TNamed<TDerived, TBase> {
public:
    void SetOptions(TDataConvertModel* options) override {
        TBase::SetOptions(options);
        FTypedOptions =
            &CheckedCast<TOptions>(options, "TDataConvertModel", ClassNameOf<TOptions>());
    }
    void InitUI() final {
        FTypedPackage =
            &CheckedCast<TPackage>(this->FPackage, "TUIPackage", ClassNameOf<TPackage>());
        auto view = NewView(*FTypedPackage);
        FTypedView = view.get();
        this->SetView(std::move(view));
        ViewMade();
    }

protected:
    //! The view over the checked package; a view that needs more than the package is made by
    //! the controller's own override.
    virtual std::unique_ptr<TView> NewView(TPackage& package) {
        if constexpr (std::is_constructible_v<TView, TPackage&>)
            return std::make_unique<TView>(package);
        else
            return nullptr;
    }
    //! The view is in place.
    virtual void ViewMade() {}

    TOptions& Opts() const { return *FTypedOptions; }
    TPackage& Pack() const { return *FTypedPackage; }
    TView& TypedView() const { return *FTypedView; }

private:
    TOptions* FTypedOptions = nullptr;
    TPackage* FTypedPackage = nullptr;
    TView* FTypedView = nullptr;
};

} // namespace tabulex::ui
