#pragma once

#include "ui/dest/DestPackages.h"
#include "ui/dest/ExportController.h"

#include <memory>

namespace tabulex {
class TJsonExportOptions;
class TSqlExportOptions;
class TXmlExportOptions;
} // namespace tabulex

namespace tabulex::ui {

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

//! HTML pages have no settings of their own.
class THtmlExportController : public TExportController {
public:
    std::string_view ClassName() const override { return "THtmlExportController"; }
    std::string FileKind() const override { return "html"; }
};

class TSqlExportView : public TDataConvertView {
    Q_OBJECT
public:
    TSqlExportView(TSqlExportUIPackage& package, TExportController& controller);
    //! "Choice DB Type", "Input Table Name", "Input Update Key", "The update key Must in
    //! selected Destination Columns", in that order.
    bool Validate() override;
    //! Access and DBF have no upsert and no key; the other types offer "Upsert" again.
    void DBTypeChanged();
    //! "Update" and "Upsert" show the update key.
    void ModeChanged();
    //! Names the table and starts again from "Insert".
    void SetTableName(const QString& name);

private:
    TSqlExportUIPackage& FPackage;
    TExportController& FController;
    bool FKeyAllowed = true;
};

//! Target database, table, mode and update key ("DestDBType", "DestTable", "DestMode",
//! "DestUpdateKey").
class TSqlExportController : public TExportController {
public:
    std::string_view ClassName() const override { return "TSqlExportController"; }
    void InitUI() override;
    void LoadOptions() override;
    void SaveOptions() override;
    void SetOptions(TDataConvertModel* options) override;
    void SourceItemChanged(TSourceOptions& source) override;
    std::string FileKind() const override { return "sql"; }

private:
    TSqlExportOptions* FSql = nullptr;
};

} // namespace tabulex::ui
