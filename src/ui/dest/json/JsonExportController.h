#pragma once

#include "platform/ClassName.h"
#include "ui/dest/ExportController.h"
#include "ui/framework/TypedController.h"
#include "ui/framework/UIPackage.h"
#include "writer/json/JsonExportOptions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tabulex::ui {

class TJsonExportUIPackage : public TNamed<TJsonExportUIPackage, TUIPackage> {
public:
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
class TJsonExportController
    : public TTypedController<TJsonExportController, TExportController, TJsonExportOptions,
                              TJsonExportUIPackage, TJsonExportView> {
public:
    void LoadOptions() override;
    void SaveOptions() override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override { return "json"; }
};

} // namespace tabulex::ui
