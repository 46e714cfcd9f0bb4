#pragma once

#include "ui/dest/DestPackages.h"
#include "ui/dest/ExportController.h"

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace tabulex::ui {

//! The desktop part of one output format: the controls its pages add, its controller and the
//! package that binds them.
struct TDestFormatUi {
    std::string_view Name; //!< the output format's name ("Txt" also serves "Csv" and "Tsv")
    //! Adds its controls to a page; null when it has none of its own.
    QWidget* (*NewPart)(bool folder, QWidget* page);
    //! Removes what a folder of its files does not ask for; null when nothing.
    void (*TrimForFolder)(QWidget* page);
    std::unique_ptr<TExportController> (*NewController)();
    std::unique_ptr<TUIPackage> (*NewPackage)();
};

//! The desktop part of the format that writes a destination type; an unknown type raises
//! "No destination page for the type ...".
const TDestFormatUi& DestFormatUi(const std::string& destType);

} // namespace tabulex::ui
