#pragma once

#include "platform/ClassName.h"

#include <QWidget>
#include <string_view>

namespace tabulex::ui {

//! The names of the controls of one page area: it looks them up on whatever form it is
//! bound to and keeps references to them. The form owns the controls.
class TUIPackage {
public:
    virtual ~TUIPackage() = default;
    virtual std::string_view ClassName() const { return "TUIPackage"; }
    //! Looks up this package's controls (and its sub-packages', in order) on the form.
    virtual void BindControls(QWidget* form) {}
};

//! Stands wherever a page area is absent.
class TPartUIPackage : public TNamed<TPartUIPackage, TUIPackage> {
public:
};

} // namespace tabulex::ui
