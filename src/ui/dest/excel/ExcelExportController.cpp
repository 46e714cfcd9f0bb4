/*
 * Drives the Excel format parts: one page writes into a single workbook, another writes a folder
 * of workbooks. A guard keeps the rows-per-sheet box within the limit of the workbook kind. On the
 * single-file page, a new file name sets that limit at once. The sheet list is read off the
 * window's thread once the name has stopped changing for a while, and only the latest read is
 * shown. The controllers copy the options to and from the controls, saving again once sheets are
 * listed.
 */
#include "ui/dest/excel/ExcelExportController.h"

#include "ui/dest/DestFolderController.h"
#include "ui/framework/Controls.h"
#include "ui/framework/UiError.h"
#include "ui/framework/UiMessages.h"
#include "ui/run/Aside.h"
#include "workbook/ExcelObject.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"

#include <QGroupBox>
#include <filesystem>

namespace tabulex::ui {

namespace {
// Typing a file name reads no workbook until the name rests this long.
constexpr int kRestMs = 300;
// These are the most rows a sheet can hold in an .xls workbook and in an .xlsx workbook.
constexpr int kXlsRows = 65536;
constexpr int kXlsxRows = 1048576;

bool IsXlsxName(const std::string& name) {
    // The extension is lowercased before comparing, so "Book.XLSB" counts as xlsx while "Book.xls"
    // and "Book" do not.
    std::string ext = std::filesystem::path(name).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".xlsx" || ext == ".xlsb";
}
} // namespace

void TExcelExportUIPackage::BindControls(QWidget* form) {
    chkNewFile = FindControl<QCheckBox>(form, "chkNewFile");
    cbbSheetName = FindControl<QComboBox>(form, "cbbSheetName");
    btnNewSheet = FindControl<QPushButton>(form, "btnNewSheet");
    edtRecordsPerSheet = FindControl<QSpinBox>(form, "edtRecordsPerSheet");
}

void TExcelFolderContainUIPackage::BindControls(QWidget* form) {
    edtDataFolder = FindControl<QLineEdit>(form, "edtDataFolder");
    btnBrowseDataFolder = FindOptionalControl<QToolButton>(form, "btnBrowseDataFolder");
    FindControl<QGroupBox>(form, "rgFileType");
    rbXls = FindControl<QRadioButton>(form, "rbXls");
    rbXlsx = FindControl<QRadioButton>(form, "rbXlsx");
    edtRecordsPerSheet = FindControl<QSpinBox>(form, "edtRecordsPerSheet");
}

// The box is the guard's parent, so Qt deletes the guard together with the box.
TRecordLimitGuard::TRecordLimitGuard(QSpinBox* box) : QObject(box), FBox(box) {
    connect(box, &QSpinBox::valueChanged, this, [this] { Check(); });
}

void TRecordLimitGuard::SetXlsx(bool xlsx, bool resetValue) {
    FXlsx = xlsx;
    if (resetValue)
        FBox->setValue(xlsx ? kXlsxRows : kXlsRows);
}

void TRecordLimitGuard::Check() {
    const int limit = FXlsx ? kXlsxRows : kXlsRows;
    // For example, with xls selected, typing 70000 shows the message and sets the value to 65536.
    // That setValue emits the signal again, and the second check returns because the value is now
    // equal to the limit.
    if (FBox->value() <= limit)
        return;
    TUiMessages::Show(FBox->window(), FXlsx ? "xlsx file sheet max records 1048576."
                                            : "xls file sheet max records 65536.");
    FBox->setValue(limit);
}

// Both helpers are given Qt parents, so they are deleted with the box and with this view.
TExcelExportView::TExcelExportView(TExcelExportUIPackage& package)
    : FPackage(package), FLimit(new TRecordLimitGuard(package.edtRecordsPerSheet)),
      FRest(new QTimer(this)) {
    FRest->setSingleShot(true);
    FRest->setInterval(kRestMs);
    connect(FRest, &QTimer::timeout, this, [this] { ListSheets(); });
    RegisterEvent(package.cbbSheetName, "OnChange");
    connect(package.cbbSheetName, &QComboBox::currentTextChanged, this,
            [this] { DoChange(FPackage.cbbSheetName); });
    RegisterEvent(package.edtRecordsPerSheet, "OnChange");
    connect(package.edtRecordsPerSheet, &QSpinBox::valueChanged, this,
            [this] { DoChange(FPackage.edtRecordsPerSheet); });
    RegisterEvent(package.chkNewFile, "OnClick");
    connect(package.chkNewFile, &QCheckBox::toggled, this,
            [this] { DoChange(FPackage.chkNewFile); });
    connect(package.btnNewSheet, &QPushButton::clicked, this, [this] { NewSheet(); });
}

bool TExcelExportView::Validate() {
    if (FPackage.cbbSheetName->currentText().trimmed().isEmpty())
        return Reject(FPackage.cbbSheetName, "choice or input sheet name");
    return true;
}

void TExcelExportView::SetFileName(const std::string& name) {
    // The sheets of the earlier name are no choice for this one; its own come later.
    ShowSheets({});
    FLimit->SetXlsx(IsXlsxName(name), true);
    FFileName = name;
    FListing = true;
    // Each name gets a new read number, and restarting the single-shot timer means rapid typing
    // leads to only one read, 300 ms after the last change.
    ++FReads;
    FRest->start();
}

TExcelExportView::TSheetList TExcelExportView::ReadSheetList(const std::string& name) {
    TSheetList list;
    std::error_code error;
    // An empty or missing name gives Exists false, while a file that cannot be read as a workbook
    // gives Exists true with no sheets. This function is static and captures only the name, so it
    // can run off the window's thread.
    list.Exists = !name.empty() && std::filesystem::is_regular_file(name, error);
    if (!list.Exists)
        return list;
    try {
        TNativeExcelObject workbook;
        workbook.ReadFile(name);
        list.Sheets = workbook.SheetNames();
    } catch (const std::exception&) {
        // Not a workbook we can read: it is replaced by a new one, so no sheets to offer.
    }
    return list;
}

void TExcelExportView::ListSheets() {
    // The read number is captured now so the answer can be matched against FReads when it arrives.
    const std::uint64_t read = FReads;
    RunAside(
        this, [name = FFileName] { return ReadSheetList(name); },
        [this, read](const TSheetList& list, const std::string&) {
            // A name typed since then has a read of its own coming.
            if (read != FReads)
                return;
            FListing = false;
            // Keeps the caller's muted state: events are muted only if they were on, and turned
            // back on only in that case.
            const bool disabled = EventsDisabled();
            if (!disabled)
                DisableEvents();
            ShowSheets(list);
            if (!disabled)
                EnableEvents();
            if (OnSheetsListed)
                OnSheetsListed();
            emit SheetsListed();
        });
}

void TExcelExportView::ShowSheets(const TSheetList& list) {
    // Replacing the file is offered only when the file exists.
    FPackage.chkNewFile->setEnabled(list.Exists);
    QString sheet = FPackage.cbbSheetName->currentText();
    FPackage.cbbSheetName->clear();
    for (const std::string& name : list.Sheets)
        FPackage.cbbSheetName->addItem(Q(name));
    // A sheet name already in the box is kept; an empty one falls back to "Data".
    SetSheetName(sheet.isEmpty() ? QString("Data") : sheet);
}

void TExcelExportView::SetSheetName(const QString& name) {
    QComboBox* box = FPackage.cbbSheetName;
    // MatchFixedString compares without case, so "data" selects "Data". When the list lacks the
    // name, the first sheet wins, and the name is kept only when the list is empty.
    int index = box->findText(name, Qt::MatchFixedString);
    if (index >= 0)
        box->setCurrentIndex(index);
    else if (box->count() > 0)
        box->setCurrentIndex(0);
    else
        box->setEditText(name);
}

void TExcelExportView::NewSheet() {
    std::optional<QString> answer =
        TUiMessages::Ask(FPackage.cbbSheetName->window(), "New Sheet", "Sheet Name");
    // A cancelled or blank answer adds nothing; otherwise the new name is appended and selected.
    if (!answer || answer->trimmed().isEmpty())
        return;
    FPackage.cbbSheetName->addItem(*answer);
    FPackage.cbbSheetName->setCurrentIndex(FPackage.cbbSheetName->count() - 1);
}

void TExcelExportController::ViewMade() {
    // Saving once the sheets are listed records the sheet shown and whether the replace flag is
    // enabled.
    TypedView().OnSheetsListed = [this] { SaveOptions(); };
}

void TExcelExportController::LoadOptions() {
    View()->DisableEvents();
    Pack().chkNewFile->setChecked(Opts().ReplaceExistFile);
    if (!Opts().SheetName.empty())
        TypedView().SetSheetName(Q(Opts().SheetName));
    Pack().edtRecordsPerSheet->setValue(Opts().RecordLimit);
    View()->EnableEvents();
}

void TExcelExportController::SaveOptions() {
    TExcelExportUIPackage& package = Pack();
    // Replace is saved as true only when the file exists, which enables the box, and the box is
    // checked.
    Opts().ReplaceExistFile = package.chkNewFile->isEnabled() && package.chkNewFile->isChecked();
    Opts().SheetName = S(package.cbbSheetName->currentText().trimmed());
    Opts().RecordLimit = package.edtRecordsPerSheet->value();
    // The page offers no other way of writing a sheet.
    Opts().SaveType = "Replace";
}

void TExcelExportController::FileNameChanged(const std::string& name) {
    View()->DisableEvents();
    TypedView().SetFileName(name);
    View()->EnableEvents();
    // Saves the sheet text and the row limit that SetFileName just reset for the new name's kind.
    SaveOptions();
}

void TExcelExportController::SourceItemChanged(TSourceOptions& source) {
    TypedView().SetSheetName(Q(SourceItemName(source)));
}

TExcelFolderContainView::TExcelFolderContainView(TExcelFolderContainUIPackage& package)
    : FPackage(package), FLimit(new TRecordLimitGuard(package.edtRecordsPerSheet)) {
    RegisterEvent(package.edtDataFolder, "OnChange");
    connect(package.edtDataFolder, &QLineEdit::textChanged, this,
            [this] { DoChange(FPackage.edtDataFolder); });
    for (QRadioButton* button : {package.rbXls, package.rbXlsx}) {
        RegisterEvent(button, "OnClick");
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (!on)
                return;
            // Switching the file type resets the rows per sheet to the new type's limit.
            FLimit->SetXlsx(button == FPackage.rbXlsx, true);
            DoChange(button);
        });
    }
    RegisterEvent(package.edtRecordsPerSheet, "OnChange");
    connect(package.edtRecordsPerSheet, &QSpinBox::valueChanged, this,
            [this] { DoChange(FPackage.edtRecordsPerSheet); });
    BindFolderBrowse(package.edtDataFolder, package.btnBrowseDataFolder);
    package.edtDataFolder->setText(Q(DefaultExportFolder()));
}

bool TExcelFolderContainView::Validate() {
    return ValidateFolder(*this, FPackage.edtDataFolder);
}

void TExcelFolderContainController::LoadOptions() {
    TExcelFolderContainUIPackage& package = Pack();
    View()->DisableEvents();
    if (!Opts().DestFolder.empty())
        package.edtDataFolder->setText(Q(Opts().DestFolder));
    const bool xlsx = Opts().FileType == "Xlsx (Excel 2007)";
    (xlsx ? package.rbXlsx : package.rbXls)->setChecked(true);
    // The kind is set without resetting the value, and the stored row limit is set after it, so
    // the guard checks the loaded value against the right limit.
    TypedView().Limit().SetXlsx(xlsx, false);
    package.edtRecordsPerSheet->setValue(Opts().RecordLimit);
    View()->EnableEvents();
}

void TExcelFolderContainController::SaveOptions() {
    TExcelFolderContainUIPackage& package = Pack();
    Opts().DestFolder = S(package.edtDataFolder->text().trimmed());
    // Any file type other than "Xlsx (Excel 2007)" loads as xls, and saving writes one of the two
    // names back.
    Opts().FileType = package.rbXlsx->isChecked() ? "Xlsx (Excel 2007)" : "Xls (Excel)";
    Opts().RecordLimit = package.edtRecordsPerSheet->value();
}

} // namespace tabulex::ui
