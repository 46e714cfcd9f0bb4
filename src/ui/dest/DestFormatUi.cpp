#include "ui/dest/DestFormatUi.h"

#include "ui/dest/ExcelExportController.h"
#include "ui/dest/ExportControllers.h"
#include "ui/dest/TxtExportController.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui_ExcelExportPart.h"
#include "ui_ExcelSetPart.h"
#include "ui_JsonExportPart.h"
#include "ui_SqlExportPart.h"
#include "ui_TxtExportPart.h"
#include "ui_XmlExportPart.h"
#include "writer/OutputFormat.h"

#include <QWidget>

namespace tabulex::ui {

namespace {

template <class TForm, class TFolderForm = TForm>
QWidget* NewFormatPart(bool folder, QWidget* page) {
    return folder ? NewFormWidget<TFolderForm>(page) : NewFormWidget<TForm>(page);
}

template <class T, class TBase>
std::unique_ptr<TBase> Make() {
    return std::make_unique<T>();
}

// A folder of files takes its root and record names, table names and modes from each item.
void TrimXmlForFolder(QWidget* page) {
    DeleteControls(page, {"lblRootName", "edtRootName", "lblRecordName", "edtRecordName"});
}

void TrimSqlForFolder(QWidget* page) {
    DeleteControls(page,
                   {"lblTable", "edtTable", "lblMode", "cbbMode", "lblUpdateKey", "edtUpdateKey"});
}

void TrimJsonForFolder(QWidget* page) {
    if (auto* name = page->findChild<QWidget*>("edtArrayName"))
        name->setEnabled(false);
}

#define TABULEX_FORMAT_UI(name, part, trim)                                                        \
    TDestFormatUi {                                                                                \
#name, part, trim, &Make < T##name##ExportController, TExportController>,                  \
            &Make < T##name##ExportUIPackage, TUIPackage>                                          \
    }

// Adding a format's desktop part: its form, controller and package, and one row here.
const TDestFormatUi kFormats[] = {
    TABULEX_FORMAT_UI(Txt, &NewFormatPart<Ui::TxtExportPart>, nullptr),
    TABULEX_FORMAT_UI(Excel, (&NewFormatPart<Ui::ExcelExportPart, Ui::ExcelSetPart>), nullptr),
    TABULEX_FORMAT_UI(Xml, &NewFormatPart<Ui::XmlExportPart>, TrimXmlForFolder),
    TABULEX_FORMAT_UI(Json, &NewFormatPart<Ui::JsonExportPart>, TrimJsonForFolder),
    TABULEX_FORMAT_UI(Html, nullptr, nullptr),
    TABULEX_FORMAT_UI(Sql, &NewFormatPart<Ui::SqlExportPart>, TrimSqlForFolder),
};

#undef TABULEX_FORMAT_UI

} // namespace

const TDestFormatUi& DestFormatUi(const std::string& destType) {
    if (const TOutputFormat* format = FindOutputFormat(destType))
        for (const TDestFormatUi& formatUi : kFormats)
            if (formatUi.Name == format->Name)
                return formatUi;
    throw TUiError("No destination page for the type \"" + destType + "\"");
}

} // namespace tabulex::ui
