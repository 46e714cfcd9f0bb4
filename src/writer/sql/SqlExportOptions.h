#pragma once

#include "writer/FileExportOptions.h"

namespace tabulex {

//! The settings of the SQL script format in a session. Session keys, all empty by default:
//! "DestDBType" (the target product: a database type such as "Postgres" or a provider name
//! such as "PostgreSQL"), "DestSchema", "DestTable", "DestMode" ("Insert", "Update",
//! "Upsert"; anything else deletes the table's rows first and inserts) and "DestUpdateKey"
//! (the key column of "Update" and "Upsert").
class TSqlExportOptions : public TFileExportOptions {
public:
    std::string_view ClassName() const override { return "TSqlExportOptions"; }
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    //! Compares all five settings.
    bool Equals(const TDataConvertModel& other) const override;
    void Assign(const TFileExportOptions& other) override;
    //! Makes a TSqlWriter.
    void CreateWriter() override;
    //! Puts the database type, schema, table, mode and key on the destination structure and
    //! hands the structure to the writer.
    void ConfigWriter() override;
    //! The target table is named after the source table.
    void SetItemName(const std::string& name) override { DestTable = name; }
    void SetItemNameWhereEmpty(const std::string& name) override {
        if (DestTable.empty())
            DestTable = name;
    }
    std::string DefaultExtension() const override { return "sql"; }

    //! The structure's mode for a "DestMode" text: "update" gives "Update", "insert"
    //! "Insert", "upsert" "Upsert" (any letter case), an empty text or "replace" "Replace";
    //! any other text is kept as written, for the writer to refuse.
    static std::string MappedMode(std::string_view destMode);

    std::string DestDBType;
    std::string DestSchema;
    std::string DestTable;
    std::string DestMode;
    std::string DestUpdateKey;
};

} // namespace tabulex
