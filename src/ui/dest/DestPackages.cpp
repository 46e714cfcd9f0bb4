/*
 * Binds the destination pages' controls by object name and builds the composite packages. Their
 * export part or folder part comes from the desktop part of the destination type's format.
 */
#include "ui/dest/DestPackages.h"

#include "ui/dest/DestFormatUi.h"
#include "ui/framework/UiError.h"

namespace tabulex::ui {

void TDestFileUIPackage::BindControls(QWidget* form) {
    // Optional controls stay null when the form lacks them, and the views check them before use.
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

TFileDestUIPackage::TFileDestUIPackage(const std::string& destType)
    : Export(DestFormatUi(destType).NewPackage()) {}

void TFileDestUIPackage::BindControls(QWidget* form) {
    // The file part and the export part bind to the same form, in this order.
    DestFile.BindControls(form);
    Export->BindControls(form);
}

TFolderContainUIPackage::TFolderContainUIPackage(const std::string& destType)
    : Export(DestFormatUi(destType).NewPackage()) {}

void TFolderContainUIPackage::BindControls(QWidget* form) {
    DestFolder.BindControls(form);
    Export->BindControls(form);
}

TNItemDestSetUIPackage::TNItemDestSetUIPackage(const std::string& destType) {
    const TDestFormatUi& formatUi = DestFormatUi(destType);
    // This makes the same choice as TNItemDestSetController, so each container controller gets a
    // package of its own kind.
    if (formatUi.NewFolderPackage)
        Container = formatUi.NewFolderPackage();
    else
        Container = std::make_unique<TFolderContainUIPackage>(destType);
}

} // namespace tabulex::ui
