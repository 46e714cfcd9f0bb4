#pragma once

#include "writer/FileExportOptions.h"

namespace tabulex {

//! The settings of the XML format in a session: root and record names and the field form.
//! Session keys "RootName", "RecordName" and "FieldNodeType", all empty by default.
class TXmlExportOptions : public TFileExportOptions {
public:
    std::string_view ClassName() const override { return "TXmlExportOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    void Assign(const TFileExportOptions& other) override;
    //! Makes a TXmlWriter.
    void CreateWriter() override;
    //! Copies the three texts and the destination structure to the writer.
    void ConfigWriter() override;
    //! Root and record names from a table name: Categories gives Categories and category,
    //! Orders gives Orders and Order, Company gives Companies and Company, ITEM gives ITEMS
    //! and ITEM.
    void SetItemName(const std::string& name) override;
    void SetItemNameWhereEmpty(const std::string& name) override;
    std::string DefaultExtension() const override { return "xml"; }

    std::string RootName;
    std::string RecordName;
    //! "Child Element" or "Attribute".
    std::string FieldNodeType;
};

} // namespace tabulex
