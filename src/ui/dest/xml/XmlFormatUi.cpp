#include "ui/dest/DestFormatUi.h"
#include "ui/dest/xml/XmlExportController.h"
#include "ui_XmlExportPart.h"

namespace tabulex::ui {

namespace {

// A folder of files takes its root and record names from each item.
void TrimForFolder(QWidget* page) {
    DeleteControls(page, {"lblRootName", "edtRootName", "lblRecordName", "edtRecordName"});
}

} // namespace

const TDestFormatUi& XmlFormatUi() {
    static const TDestFormatUi format{
        .Name = "Xml",
        .NewPart = &NewFormatPart<Ui::XmlExportPart>,
        .TrimForFolder = TrimForFolder,
        .NewController = &MakeUnique<TXmlExportController, TExportController>,
        .NewPackage = &MakeUnique<TXmlExportUIPackage, TUIPackage>,
        .FileKinds = {{"xml", "xml", "Xml file (*.xml)|*.xml"}},
        .Choices = {{"rbXML", "XML", "Xml"}},
        .ChoiceRank = 5,
    };
    return format;
}

} // namespace tabulex::ui
