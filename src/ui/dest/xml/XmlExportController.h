#pragma once

#include "ui/dest/ExportController.h"
#include "ui/framework/UIPackage.h"

#include <QComboBox>
#include <QLineEdit>

namespace tabulex {
class TXmlExportOptions;
}

namespace tabulex::ui {

class TXmlExportUIPackage : public TUIPackage {
public:
    std::string_view ClassName() const override { return "TXmlExportUIPackage"; }
    void BindControls(QWidget* form) override;

    QLineEdit* edtRootName = nullptr;
    QLineEdit* edtRecordName = nullptr;
    QComboBox* cbbFieldNodeType = nullptr;
};

class TXmlExportView : public TDataConvertView {
    Q_OBJECT
public:
    explicit TXmlExportView(TXmlExportUIPackage& package);
    //! "Choice Node Type", "Input Root Name", "Input Record Name", in that order.
    bool Validate() override;

private:
    TXmlExportUIPackage& FPackage;
};

//! Root and record names and the node type ("RootName", "RecordName", "FieldNodeType").
class TXmlExportController : public TExportController {
public:
    std::string_view ClassName() const override { return "TXmlExportController"; }
    void InitUI() override;
    //! A node type the box does not list shows "Can not set Node Type to "type".".
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override { return "xml"; }

private:
    TXmlExportOptions* FXml = nullptr;
};

} // namespace tabulex::ui
