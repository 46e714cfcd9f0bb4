#pragma once

#include "platform/ClassName.h"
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
class TDestFileUIPackage : public TNamed<TDestFileUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QLineEdit* edtDataFile = nullptr;
    QToolButton* btnBrowseDataFile = nullptr;
    QLabel* lblEncoding = nullptr;
    QComboBox* cbbEncoding = nullptr;
};

//! The folder box and the encoding of a folder destination.
class TDestFolderUIPackage : public TNamed<TDestFolderUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QLineEdit* edtDataFolder = nullptr;
    QToolButton* btnBrowseDataFolder = nullptr;
    QComboBox* cbbEncoding = nullptr;
};

//! A one-file destination: the file part, then the format's export part.
class TFileDestUIPackage : public TNamed<TFileDestUIPackage, TUIPackage> {
public:
    explicit TFileDestUIPackage(const std::string& destType);
    void BindControls(QWidget* form) override;

    TDestFileUIPackage DestFile;
    std::unique_ptr<TUIPackage> Export;
};

//! A folder destination of the text formats: the folder part, then the export part.
class TFolderContainUIPackage : public TNamed<TFolderContainUIPackage, TUIPackage> {
public:
    explicit TFolderContainUIPackage(const std::string& destType);
    void BindControls(QWidget* form) override;

    TDestFolderUIPackage DestFolder;
    std::unique_ptr<TUIPackage> Export;
};

//! The destination area of a many-to-many wizard: the folder package of the format.
class TNItemDestSetUIPackage : public TNamed<TNItemDestSetUIPackage, TUIPackage> {
public:
    explicit TNItemDestSetUIPackage(const std::string& destType);
    void BindControls(QWidget* form) override { Container->BindControls(form); }

    std::unique_ptr<TUIPackage> Container;
};

} // namespace tabulex::ui
