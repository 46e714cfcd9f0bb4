/*
 * Describes the HTML destination as a static table with controller and package factories, one file
 * kind and its choice at rank 7, and names "TSaveFileSetDlg" as its folder page; it sets no page
 * part and no trim step.
 */
#include "ui/dest/DestFormatUi.h"
#include "ui/dest/html/HtmlExportController.h"

namespace tabulex::ui {

const TDestFormatUi& HtmlFormatUi() {
    static const TDestFormatUi format{
        .Name = "Html",
        .NewController = &MakeUnique<THtmlExportController, TExportController>,
        .NewPackage = &MakeUnique<THtmlExportUIPackage, TUIPackage>,
        .FileKinds = {{"html", "html", "Html file (*.html)|*.html"}},
        .Choices = {{"rbHtml", "Html", "Html"}},
        .ChoiceRank = 7,
        .FolderPageName = "TSaveFileSetDlg",
    };
    return format;
}

} // namespace tabulex::ui
