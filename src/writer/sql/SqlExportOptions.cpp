/*
 * Stores the SQL script settings of a session as five texts, and saves, loads, copies and compares
 * them. CreateWriter makes a TSqlWriter. ConfigWriter then fills the destination table structure,
 * turning the session mode into the structure's mode through MappedMode, and hands that structure
 * to the writer. ConfigWriter dereferences the writer, so CreateWriter has to run first.
 */
#include "writer/sql/SqlExportOptions.h"

#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "writer/sql/SqlWriter.h"

namespace tabulex {

void TSqlExportOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "DestDBType", DestDBType);
    file.WriteString(section, "DestSchema", DestSchema);
    file.WriteString(section, "DestTable", DestTable);
    file.WriteString(section, "DestMode", DestMode);
    file.WriteString(section, "DestUpdateKey", DestUpdateKey);
}

void TSqlExportOptions::Load(const TIniFile& file, const std::string& section) {
    DestDBType = file.ReadString(section, "DestDBType");
    DestSchema = file.ReadString(section, "DestSchema");
    DestTable = file.ReadString(section, "DestTable");
    DestMode = file.ReadString(section, "DestMode");
    DestUpdateKey = file.ReadString(section, "DestUpdateKey");
}

bool TSqlExportOptions::Equals(const TDataConvertModel& other) const {
    // The cast assumes other is a TSqlExportOptions, so only options of the same class may be
    // compared.
    const auto& o = static_cast<const TSqlExportOptions&>(other);
    return DestDBType == o.DestDBType && DestSchema == o.DestSchema && DestTable == o.DestTable &&
           DestMode == o.DestMode && DestUpdateKey == o.DestUpdateKey;
}

void TSqlExportOptions::Assign(const TFileExportOptions& other) {
    const auto& o = static_cast<const TSqlExportOptions&>(other);
    DestDBType = o.DestDBType;
    DestSchema = o.DestSchema;
    DestTable = o.DestTable;
    DestMode = o.DestMode;
    DestUpdateKey = o.DestUpdateKey;
}

// Examples: "UPSERT" lowers to "upsert" and gives "Upsert". Blanks only trim to empty and give
// "Replace". "Updat" is returned as "Updat", keeping its case.
std::string TSqlExportOptions::MappedMode(std::string_view destMode) {
    const std::string mode = LowerCase(destMode);
    if (mode == "update")
        return "Update";
    if (mode == "insert")
        return "Insert";
    if (mode == "upsert")
        return "Upsert";
    // A mode with a typo must not become Replace, whose script empties the table first: it
    // is kept as written, and the writer refuses it before making its file.
    if (!Trim(destMode).empty() && mode != "replace")
        return std::string(destMode);
    return "Replace";
}

void TSqlExportOptions::CreateWriter() {
    SetWriter(std::make_unique<TSqlWriter>());
}

void TSqlExportOptions::ConfigWriter() {
    TTableStruct& dest = DestTableStruct();
    dest.DBType = DestDBType;
    dest.SchemaName = DestSchema;
    dest.TableName = DestTable;
    // Load keeps the mode text as the session holds it; only the structure gets the mapped mode.
    dest.Mode = MappedMode(DestMode);
    dest.UpdateKey = DestUpdateKey;
    // The writer keeps a pointer to this object's structure, so the structure must stay alive
    // while the writer uses it.
    Writer()->SetDestTableStruct(&dest);
}

} // namespace tabulex
