#pragma once

#include "platform/ClassName.h"
#include "ui/dest/ExportController.h"
#include "ui/framework/TypedController.h"
#include "ui/framework/UIPackage.h"
#include "writer/xml/XmlExportOptions.h"

#include <QComboBox>
#include <QLineEdit>

namespace tabulex::ui {

class TXmlExportUIPackage : public TNamed<TXmlExportUIPackage, TUIPackage> {
public:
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
class TXmlExportController
    : public TTypedController<TXmlExportController, TExportController, TXmlExportOptions,
                              TXmlExportUIPackage, TXmlExportView> {
public:
    //! A node type the box does not list shows "Can not set Node Type to "type".".
    void LoadOptions() override;
    void SaveOptions() override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override { return "xml"; }
};

} // namespace tabulex::ui
