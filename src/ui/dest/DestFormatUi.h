#pragma once

#include "ui/dest/ExportController.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UIPackage.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tabulex::ui {

//! A kind of file a destination page proposes: its extension and its file-dialog filter.
struct TDestFileKind {
    std::string_view Kind; //!< as the page's type or its export controller names it ("csv")
    std::string_view Ext;
    std::string_view Filter; //!< "CSV file (*.csv)|*.csv"
};

//! A radio button of the Select Convert Type dialog.
struct TDestChoice {
    std::string_view Button; //!< its object name ("rbCSV")
    std::string_view Text;   //!< "CSV"
    std::string_view DestType;
};

//! The desktop part of one output format, described once, in its own folder
//! (ui/dest/<format>/): the controls its pages add, its controllers and the packages that
//! bind them, and what the shared pages and dialogs ask of it.
struct TDestFormatUi {
    std::string_view Name; //!< the output format's name (its TOutputFormat's)
    //! Adds its controls to a page; null when it has none of its own.
    QWidget* (*NewPart)(bool folder, QWidget* page) = nullptr;
    //! Removes what a folder of its files does not ask for; null when nothing.
    void (*TrimForFolder)(QWidget* page) = nullptr;
    std::unique_ptr<TExportController> (*NewController)() = nullptr;
    std::unique_ptr<TUIPackage> (*NewPackage)() = nullptr;
    //! The controller and package of a folder of its files when its part holds the folder box
    //! itself; null when the plain folder part and its export part serve.
    std::unique_ptr<TDataConvertController> (*NewFolderController)() = nullptr;
    std::unique_ptr<TUIPackage> (*NewFolderPackage)() = nullptr;
    //! The kinds of file its pages propose: the one named as the destination type (in lower
    //! case), else the first, until its export controller names another.
    std::vector<TDestFileKind> FileKinds = {};
    std::vector<TDestChoice> Choices = {}; //!< its buttons in the Select Convert Type dialog
    int ChoiceRank = 0;                    //!< the place of its first button there, from 0
    //! Whether the column map of a one-file page marks numeric columns (a folder page's does).
    bool NumericColumns = false;
    //! The form name of its folder page when it is not "TSave<Name>SetDlg".
    std::string_view FolderPageName = {};
};

//! Every format's desktop part, in the order of the output formats.
std::span<const TDestFormatUi* const> DestFormatUis();
//! The desktop part of the format that writes a destination type; an unknown type raises
//! "No destination page for the type ...".
const TDestFormatUi& DestFormatUi(const std::string& destType);

//! A format's part of a page: one form for a file, another (or the same) for a folder.
template <class TForm, class TFolderForm = TForm>
QWidget* NewFormatPart(bool folder, QWidget* page) {
    return folder ? NewFormWidget<TFolderForm>(page) : NewFormWidget<TForm>(page);
}

template <class T, class TBase>
std::unique_ptr<TBase> MakeUnique() {
    return std::make_unique<T>();
}

} // namespace tabulex::ui
