#pragma once

#include "ui/dest/ExportController.h"
#include "ui/framework/UIPackage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tabulex {
class TJsonExportOptions;
}

namespace tabulex::ui {

class TJsonExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TJsonExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QComboBox* cbbJsonFormat = nullptr;
    QLabel* lblArrayName = nullptr;
    QLineEdit* edtArrayName = nullptr;
};

class TJsonExportView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TJsonExportView(TJsonExportUIPackage& package);
    //! "Choice JSON Format".
    bool Validate() override;
    //! The array name shows only while it is enabled and the layout names the array.
    void UpdateArrayName();

private:
    TJsonExportUIPackage& FPackage;
};

//! The layout and the array name ("JsonFormat", "ArrayName").
class TJsonExportController : public TExportController {
public:
    std::string_view ClassName() const override { return "TJsonExportController"; }
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override { return "json"; }

private:
    TJsonExportOptions* FJson = nullptr;
};

} // namespace tabulex::ui
