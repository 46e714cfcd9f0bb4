#include "ui/dest/DestPackages.h"

#include "ui/dest/DestFormatUi.h"
#include "ui/framework/UiError.h"
#include "writer/OutputFormat.h"

#include <QGroupBox>

namespace tabulex::ui {

std::string PartType(const std::string& destType) {
    const TOutputFormat* format = FindOutputFormat(destType);
    return format ? std::string(format->Name) : destType;
}

void TDestFileUIPackage::BindControls(QWidget* form) {
    edtDataFile = FindOptionalControl<QLineEdit>(form, "edtDataFile");
    btnBrowseDataFile = FindOptionalControl<QToolButton>(form, "btnBrowseDataFile");
    lblEncoding = FindOptionalControl<QLabel>(form, "lblEncoding");
    cbbEncoding = FindControl<QComboBox>(form, "cbbEncoding");
}

void TDestFolderUIPackage::BindControls(QWidget* form) {
    edtDataFolder = FindControl<QLineEdit>(form, "edtDataFolder");
    btnBrowseDataFolder = FindOptionalControl<QToolButton>(form, "btnBrowseDataFolder");
    cbbEncoding = FindControl<QComboBox>(form, "cbbEncoding");
}

void TTxtExportUIPackage::BindControls(QWidget* form) {
    cbbDelimiter = FindControl<QComboBox>(form, "cbbDelimiter");
    btnDelimiterCustom = FindControl<QToolButton>(form, "btnDelimiterCustom");
    cbbQuote = FindControl<QComboBox>(form, "cbbQuote");
    btnQuoteCustom = FindControl<QToolButton>(form, "btnQuoteCustom");
    chkHeader = FindControl<QCheckBox>(form, "chkHeader");
    chkReplaceCRLF = FindControl<QCheckBox>(form, "chkReplaceCRLF");
    Format = form->property("destFormat").toString().toStdString();
}

void TExcelExportUIPackage::BindControls(QWidget* form) {
    chkNewFile = FindControl<QCheckBox>(form, "chkNewFile");
    cbbSheetName = FindControl<QComboBox>(form, "cbbSheetName");
    btnNewSheet = FindControl<QPushButton>(form, "btnNewSheet");
    edtRecordsPerSheet = FindControl<QSpinBox>(form, "edtRecordsPerSheet");
}

void TXmlExportUIPackage::BindControls(QWidget* form) {
    edtRootName = FindOptionalControl<QLineEdit>(form, "edtRootName");
    edtRecordName = FindOptionalControl<QLineEdit>(form, "edtRecordName");
    cbbFieldNodeType = FindControl<QComboBox>(form, "cbbFieldNodeType");
}

void TJsonExportUIPackage::BindControls(QWidget* form) {
    cbbJsonFormat = FindControl<QComboBox>(form, "cbbJsonFormat");
    lblArrayName = FindOptionalControl<QLabel>(form, "lblArrayName");
    edtArrayName = FindControl<QLineEdit>(form, "edtArrayName");
}

void TSqlExportUIPackage::BindControls(QWidget* form) {
    cbbDBType = FindControl<QComboBox>(form, "cbbDBType");
    edtTable = FindOptionalControl<QLineEdit>(form, "edtTable");
    cbbMode = FindOptionalControl<QComboBox>(form, "cbbMode");
    lblUpdateKey = FindOptionalControl<QLabel>(form, "lblUpdateKey");
    edtUpdateKey = FindOptionalControl<QLineEdit>(form, "edtUpdateKey");
}

TFileDestUIPackage::TFileDestUIPackage(const std::string& destType)
    : Export(DestFormatUi(destType).NewPackage()) {}

void TFileDestUIPackage::BindControls(QWidget* form) {
    DestFile.BindControls(form);
    Export->BindControls(form);
}

TFolderContainUIPackage::TFolderContainUIPackage(const std::string& destType)
    : Export(DestFormatUi(destType).NewPackage()) {}

void TFolderContainUIPackage::BindControls(QWidget* form) {
    DestFolder.BindControls(form);
    Export->BindControls(form);
}

void TExcelFolderContainUIPackage::BindControls(QWidget* form) {
    edtDataFolder = FindControl<QLineEdit>(form, "edtDataFolder");
    btnBrowseDataFolder = FindOptionalControl<QToolButton>(form, "btnBrowseDataFolder");
    FindControl<QGroupBox>(form, "rgFileType");
    rbXls = FindControl<QRadioButton>(form, "rbXls");
    rbXlsx = FindControl<QRadioButton>(form, "rbXlsx");
    edtRecordsPerSheet = FindControl<QSpinBox>(form, "edtRecordsPerSheet");
}

TNItemDestSetUIPackage::TNItemDestSetUIPackage(const std::string& destType) {
    if (PartType(destType) == "Excel")
        Container = std::make_unique<TExcelFolderContainUIPackage>();
    else
        Container = std::make_unique<TFolderContainUIPackage>(destType);
}

} // namespace tabulex::ui
