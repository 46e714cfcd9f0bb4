#pragma once

#include "model/DataConvertModel.h"
#include "source/TableStruct.h"
#include "writer/FileWriter.h"

#include <memory>
#include <string>

namespace tabulex {

//! The base of every format's export options: it keeps the format's settings in the session
//! file and creates and configures the format's writer.
class TFileExportOptions : public TDataConvertModel {
public:
    TFileExportOptions();
    ~TFileExportOptions() override;

    std::string_view ClassName() const override { return "TFileExportOptions"; }
    //! Copies the format settings of another object of the same class.
    virtual void Assign(const TFileExportOptions& other) {}
    //! Makes a new writer and keeps it as Writer.
    virtual void CreateWriter() = 0;
    //! Hands the format settings and DestTableStruct to the writer.
    virtual void ConfigWriter() = 0;
    //! Derives per-item names (a sheet, a root element) from a table name.
    virtual void SetItemName(const std::string& name) {}
    //! The same, for the names the session left empty only.
    virtual void SetItemNameWhereEmpty(const std::string& name) {}
    virtual std::string ExportDescription() const { return {}; }
    virtual std::string ExportDescription2() const { return {}; }
    virtual std::string DefaultExtension() const { return {}; }

    TFileWriter* Writer() const { return FWriter.get(); }
    void FreeWriter() { FWriter.reset(); }
    //! The kind of source of the session it serves ("Table", "Query", "TableSet"); some formats
    //! describe their columns only for database sources.
    void SetSessionSourceType(const std::string& sourceType) { FSessionSourceType = sourceType; }
    const std::string& SessionSourceType() const { return FSessionSourceType; }
    TTableStruct& DestTableStruct() { return FDestTableStruct; }
    const TTableStruct& DestTableStruct() const { return FDestTableStruct; }

    std::string DestFile;

protected:
    void SetWriter(std::unique_ptr<TFileWriter> writer) { FWriter = std::move(writer); }

private:
    std::unique_ptr<TFileWriter> FWriter;
    TTableStruct FDestTableStruct;
    std::string FSessionSourceType;
};

} // namespace tabulex
