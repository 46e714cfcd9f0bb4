#pragma once

#include "platform/ClassName.h"
#include "ui/dest/ExportController.h"
#include "ui/framework/UIPackage.h"

namespace tabulex::ui {

class THtmlExportUIPackage : public TNamed<THtmlExportUIPackage, TUIPackage> {
public:
};

//! HTML pages have no settings of their own.
class THtmlExportController : public TNamed<THtmlExportController, TExportController> {
public:
    std::string FileKind() const override { return "html"; }
};

} // namespace tabulex::ui
