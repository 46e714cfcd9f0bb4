#pragma once

#include "platform/ClassName.h"
#include "session/ConvertMiscOptions.h"
#include "session/ConvertRowsSelectOptions.h"
#include "ui/framework/DataConvertController.h"
#include "ui/framework/TypedController.h"
#include "ui/pages/PageView.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <string>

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
    : public TTypedController<TConvertRowsSelectController, TDataConvertController,
                              TConvertRowsSelectOptions, TConvertRowsSelectUIPackage, TPageView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;

protected:
    std::unique_ptr<TPageView> NewView(TConvertRowsSelectUIPackage& p) override;

private:
    void ShowPart(bool part);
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
class TConvertMiscController
    : public TTypedController<TConvertMiscController, TDataConvertController, TConvertMiscOptions,
                              TConvertMiscUIPackage, TPageView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;

    //! Takes a chosen log file; one that cannot be created is refused with a message and
    //! clears the box.
    bool SetLogFile(const QString& fileName);

protected:
    std::unique_ptr<TPageView> NewView(TConvertMiscUIPackage& p) override;
};

//! The log file a new session proposes: the "Tabulex" application-data folder (made when
//! missing) + today's date as yyyymmdd + ".log".
std::string DefaultLogFile();

} // namespace tabulex::ui
