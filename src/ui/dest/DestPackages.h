#pragma once

#include "ui/framework/UIPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <memory>
#include <string>

namespace tabulex::ui {

//! The file box and the encoding of a one-file destination.
class TDestFileUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TDestFileUIPackage"; }
    void BindControls(QWidget* form) override;

    QLineEdit* edtDataFile = nullptr;
    QToolButton* btnBrowseDataFile = nullptr;
    QLabel* lblEncoding = nullptr;
    QComboBox* cbbEncoding = nullptr;
};

//! The folder box and the encoding of a folder destination.
class TDestFolderUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TDestFolderUIPackage"; }
    void BindControls(QWidget* form) override;

    QLineEdit* edtDataFolder = nullptr;
    QToolButton* btnBrowseDataFolder = nullptr;
    QComboBox* cbbEncoding = nullptr;
};

class TTxtExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TTxtExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QComboBox* cbbDelimiter = nullptr;
    QToolButton* btnDelimiterCustom = nullptr;
    QComboBox* cbbQuote = nullptr;
    QToolButton* btnQuoteCustom = nullptr;
    QCheckBox* chkHeader = nullptr;
    QCheckBox* chkReplaceCRLF = nullptr;
    //! The format the page was made for: "Txt", "Csv" or "Tsv".
    std::string Format;
};

class TExcelExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TExcelExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QCheckBox* chkNewFile = nullptr;
    QComboBox* cbbSheetName = nullptr;
    QPushButton* btnNewSheet = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
};

class TXmlExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TXmlExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QLineEdit* edtRootName = nullptr;
    QLineEdit* edtRecordName = nullptr;
    QComboBox* cbbFieldNodeType = nullptr;
};

class TJsonExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TJsonExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QComboBox* cbbJsonFormat = nullptr;
    QLabel* lblArrayName = nullptr;
    QLineEdit* edtArrayName = nullptr;
};

class THtmlExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "THtmlExportUIPackage"; }
};

class TSqlExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TSqlExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QComboBox* cbbDBType = nullptr;
    QLineEdit* edtTable = nullptr;
    QComboBox* cbbMode = nullptr;
    QLabel* lblUpdateKey = nullptr;
    QLineEdit* edtUpdateKey = nullptr;
};

//! A one-file destination: the file part, then the format's export part.
class TFileDestUIPackage : public TUIPackage {
public:
    explicit TFileDestUIPackage(const std::string& destType);
    std::string_view ClassName() const override { return "TFileDestUIPackage"; }
    void BindControls(QWidget* form) override;

    TDestFileUIPackage DestFile;
    std::unique_ptr<TUIPackage> Export;
};

//! A folder destination of the text formats: the folder part, then the export part.
class TFolderContainUIPackage : public TUIPackage {
public:
    explicit TFolderContainUIPackage(const std::string& destType);
    std::string_view ClassName() const override { return "TFolderContainUIPackage"; }
    void BindControls(QWidget* form) override;

    TDestFolderUIPackage DestFolder;
    std::unique_ptr<TUIPackage> Export;
};

//! A folder of workbooks: folder, file type and rows per sheet.
class TExcelFolderContainUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TExcelFolderContainUIPackage"; }
    void BindControls(QWidget* form) override;

    QLineEdit* edtDataFolder = nullptr;
    QToolButton* btnBrowseDataFolder = nullptr;
    QRadioButton* rbXls = nullptr;
    QRadioButton* rbXlsx = nullptr;
    QSpinBox* edtRecordsPerSheet = nullptr;
};

//! The destination area of a many-to-many wizard: the folder package of the format.
class TNItemDestSetUIPackage : public TUIPackage {
public:
    explicit TNItemDestSetUIPackage(const std::string& destType);
    std::string_view ClassName() const override { return "TNItemDestSetUIPackage"; }
    void BindControls(QWidget* form) override { Container->BindControls(form); }

    std::unique_ptr<TUIPackage> Container;
};

//! "Csv" and "Tsv" are delimited text: they share the "Txt" parts.
std::string PartType(const std::string& destType);

} // namespace tabulex::ui
