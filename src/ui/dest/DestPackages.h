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

//! The destination area of a many-to-many wizard: the folder package of the format.
class TNItemDestSetUIPackage : public TUIPackage {
public:
    explicit TNItemDestSetUIPackage(const std::string& destType);
    std::string_view ClassName() const override { return "TNItemDestSetUIPackage"; }
    void BindControls(QWidget* form) override { Container->BindControls(form); }

    std::unique_ptr<TUIPackage> Container;
};

} // namespace tabulex::ui
