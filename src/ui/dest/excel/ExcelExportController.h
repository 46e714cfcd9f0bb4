#pragma once

#include "platform/ClassName.h"
#include "ui/dest/ExportController.h"
#include "ui/framework/TypedController.h"
#include "ui/framework/UIPackage.h"
#include "writer/excel/ExcelExportOptions.h"
#include "writer/excel/ExcelFolderContainOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <cstdint>
#include <functional>

namespace tabulex::ui {

class TExcelExportUIPackage : public TNamed<TExcelExportUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QCheckBox* chkNewFile = nullptr;
    QComboBox* cbbSheetName = nullptr;
    QPushButton* btnNewSheet = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
};

//! A folder of workbooks: folder, file type and rows per sheet.
class TExcelFolderContainUIPackage : public TNamed<TExcelFolderContainUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QLineEdit* edtDataFolder = nullptr;
    QToolButton* btnBrowseDataFolder = nullptr;
    QRadioButton* rbXls = nullptr;
    QRadioButton* rbXlsx = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
};

//! Keeps a rows-per-sheet box within the limit of its workbook kind, with the message.
class TRecordLimitGuard : public QObject {
    Q_OBJECT
public:
    explicit TRecordLimitGuard(QSpinBox* box);
    //! 65536 for .xls, 1048576 for .xlsx; the box takes the limit as its value.
    void SetXlsx(bool xlsx, bool resetValue);
    bool IsXlsx() const { return FXlsx; }

private:
    void Check();

    QSpinBox* FBox;
    bool FXlsx = false;
};

//! Sheet list, replace flag and rows per sheet of the Excel page.
class TExcelExportView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TExcelExportView(TExcelExportUIPackage& package);

    //! "choice or input sheet name".
    bool Validate() override;
    //! Sets the row limit for the kind of the name at once; the sheets of an existing
    //! workbook and the replace flag follow once the name rests and the workbook is read,
    //! off the window's thread (SheetsListed).
    void SetFileName(const std::string& name);
    //! Selects the sheet of that name, the first sheet when the list lacks it, or types it
    //! into an empty list.
    void SetSheetName(const QString& name);
    //! Whether a file name waits for its workbook to be read.
    bool ListingSheets() const { return FListing; }

    //! Called once the sheets are shown, to keep the options in step.
    std::function<void()> OnSheetsListed;

signals:
    void SheetsListed();

private:
    struct TSheetList {
        bool Exists = false;
        std::vector<std::string> Sheets;
    };
    static TSheetList ReadSheetList(const std::string& name);
    void NewSheet();
    void ListSheets();
    void ShowSheets(const TSheetList& list);

    TExcelExportUIPackage& FPackage;
    TRecordLimitGuard* FLimit;
    QTimer* FRest;
    std::string FFileName;
    //! Counts the reads started; only the last one's answer is shown.
    std::uint64_t FReads = 0;
    bool FListing = false;
};

class TExcelExportController
    : public TTypedController<TExcelExportController, TExportController, TExcelExportOptions,
                              TExcelExportUIPackage, TExcelExportView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;
    void FileNameChanged(const std::string& name) override;
    void SourceItemChanged(TSourceOptions& source) override;

protected:
    void ViewMade() override;
};

//! Folder, file type and rows per sheet of a folder of workbooks, in one view.
class TExcelFolderContainView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TExcelFolderContainView(TExcelFolderContainUIPackage& package);
    //! "Please choice data file folder." or "Directory "folder" not exists.".
    bool Validate() override;
    TRecordLimitGuard& Limit() { return *FLimit; }

private:
    TExcelFolderContainUIPackage& FPackage;
    TRecordLimitGuard* FLimit;
};

class TExcelFolderContainController
    : public TTypedController<TExcelFolderContainController, TDataConvertController,
                              TExcelFolderContainOptions, TExcelFolderContainUIPackage,
                              TExcelFolderContainView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;
};

} // namespace tabulex::ui
