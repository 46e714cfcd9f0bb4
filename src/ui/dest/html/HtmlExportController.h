#pragma once

#include "ui/dest/ExportController.h"
#include "ui/framework/UIPackage.h"

namespace tabulex::ui {

class THtmlExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "THtmlExportUIPackage"; }
};

//! HTML pages have no settings of their own.
class THtmlExportController : public TExportController {
public:
    std::string_view ClassName() const override { return "THtmlExportController"; }
    std::string FileKind() const override { return "html"; }
};

} // namespace tabulex::ui
