#pragma once

#include "platform/ClassName.h"
#include "ui/framework/DataConvertController.h"
#include "ui/pages/PageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <string>

namespace tabulex {
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
} // namespace tabulex

namespace tabulex::ui {

//! "Convert Rows" with its count and "Skip Rows", on the summary page.
class TConvertRowsSelectUIPackage : public TNamed<TConvertRowsSelectUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QComboBox* cbbConvertRows = nullptr;
    QSpinBox* edtConvertRows = nullptr;
    QLabel* lblSkipRows = nullptr;
    QSpinBox* edtSkipRows = nullptr;
};

//! "LoadRowsType", "LoadRows" and "SkipRows".
class TConvertRowsSelectController
    : public TNamed<TConvertRowsSelectController, TDataConvertController> {
public:
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

private:
    TConvertRowsSelectUIPackage& Package() const;
    void ShowPart(bool part);

    TConvertRowsSelectOptions* FRows = nullptr;
};

//! "Errors to allow" and "Log File", on the summary page.
class TConvertMiscUIPackage : public TNamed<TConvertMiscUIPackage, TUIPackage> {
public:
    void BindControls(QWidget* form) override;

    QSpinBox* edtErrorsToAllow = nullptr;
    QLineEdit* edtLogFile = nullptr;
    QToolButton* btnLogFile = nullptr;
};

//! "ErrorsToAllow" and "LogFile"; the log file is chosen, never typed.
class TConvertMiscController : public TNamed<TConvertMiscController, TDataConvertController> {
public:
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;

    //! Takes a chosen log file; one that cannot be created is refused with a message and
    //! clears the box.
    bool SetLogFile(const QString& fileName);

private:
    TConvertMiscUIPackage& Package() const;

    TConvertMiscOptions* FMisc = nullptr;
};

//! The log file a new session proposes: the "Tabulex" application-data folder (made when
//! missing) + today's date as yyyymmdd + ".log".
std::string DefaultLogFile();

} // namespace tabulex::ui
