/*
 * Keeps the schema and table of a table source, saves and loads them in an ini section, and reads
 * an older column list for the "Unload" section. PrepareSampleSql and PrepareExportSql build
 * select statements over the chosen table and hand them to the reader; both first check that the
 * table exists on the logged-on connection. Which columns are chosen depends on UseUnloadFields:
 * either the loaded legacy list or positions into OriginColumnNames. SetupTableStruct fills the
 * table structure for the same table and columns.
 */
#include "source/TableSourceOptions.h"

#include "db/DbConnection.h"
#include "dialect/DBHelper.h"
#include "dialect/Dialects.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/DBTableStruct.h"
#include "source/SourceError.h"

#include <stdexcept>

namespace tabulex {

void TSourceTableOptions::Save(TIniFile& file, const std::string& section) const {
    file.WriteString(section, "SourceTable", SourceTable);
}

// An older key, "Table", is read when "SourceTable" is empty or missing.
void TSourceTableOptions::Load(const TIniFile& file, const std::string& section) {
    SourceTable = file.ReadString(section, "SourceTable");
    if (SourceTable.empty())
        SourceTable = file.ReadString(section, "Table");
}

// other must be a TSourceTableOptions; the static_cast does not check it.
bool TSourceTableOptions::Equals(const TDataConvertModel& other) const {
    return SourceTable == static_cast<const TSourceTableOptions&>(other).SourceTable;
}

// The helper and the table structure are both fixed to the Access dialect.
TTableSourceOptions::TTableSourceOptions() : FHelper(NewDBHelper("Access")) {
    FReader = TDBConvertObjectFactory::Source().CreateDataReader();
    auto structure = std::make_unique<TDBTableStruct>(TDBObjectFactory::Source());
    structure->DBType = "Access";
    FTableStruct = std::move(structure);
}

TTableSourceOptions::~TTableSourceOptions() = default;

void TTableSourceOptions::Save(TIniFile& file, const std::string& section) const {
    TSourceOptions::Save(file, section);
    SchemaOptions.Save(file, section);
    TableOptions.Save(file, section);
}

// The base loads first, so SelectedColumnNames is filled before LoadLegacyColumns decides whether
// a legacy list is needed.
void TTableSourceOptions::Load(const TIniFile& file, const std::string& section) {
    TSourceOptions::Load(file, section);
    SchemaOptions.Load(file, section);
    TableOptions.Load(file, section);
    LoadLegacyColumns(file, section);
}

// The legacy list is used only in a section named "Unload" (any letter case) and only when no
// columns were loaded. "SelectedFields" wins over "UnloadFields", and only the latter sets
// UseUnloadFields. Each name is trimmed and loses one pair of surrounding double quotes: ` "Order
// ID", Qty` gives {Order ID, Qty}.
void TTableSourceOptions::LoadLegacyColumns(const TIniFile& file, const std::string& section) {
    FUnloadFields.clear();
    UseUnloadFields = false;
    if (!SameText(section, "Unload") || !SelectedColumnNames.empty())
        return;
    std::string text = file.ReadString(section, "SelectedFields");
    if (text.empty()) {
        text = file.ReadString(section, "UnloadFields");
        UseUnloadFields = !text.empty();
    }
    if (text.empty())
        return;
    for (std::string name : Split(text, ",")) {
        std::string_view trimmed = Trim(name);
        if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
            trimmed = trimmed.substr(1, trimmed.size() - 2);
        SelectedColumnNames.emplace_back(trimmed);
    }
    if (UseUnloadFields)
        FUnloadFields = SelectedColumnNames;
}

bool TTableSourceOptions::Equals(const TDataConvertModel& other) const {
    const auto& o = static_cast<const TTableSourceOptions&>(other);
    return TSourceOptions::Equals(other) && SchemaOptions.Equals(o.SchemaOptions) &&
           TableOptions.Equals(o.TableOptions);
}

void TTableSourceOptions::SetSourceItem(const std::string& schema, const std::string& name) {
    SchemaOptions.SourceSchema = schema;
    TableOptions.SourceTable = name;
}

// The flag is cleared so that a selection by name replaces the legacy list. It is restored only
// when the base selection fails.
bool TTableSourceOptions::SelectColumnsByName(const std::vector<std::string>& names) {
    const bool usedUnloadFields = UseUnloadFields;
    UseUnloadFields = false;
    if (TSourceOptions::SelectColumnsByName(names))
        return true;
    UseUnloadFields = usedUnloadFields;
    return false;
}

std::string TTableSourceOptions::QualifiedTable() const {
    const std::string& table = TableOptions.SourceTable;
    if (table.empty())
        throw ESourceNotFound("No source table is chosen.");
    // Only a table or saved query of this database is read: a name from a session file
    // never becomes more than the quoted name of an existing object.
    if (!TDBObjectFactory::Source().Logon().Connection().HasTableOrView(table))
        throw ESourceNotFound("Table \"" + table + "\" does not exist in the database.");
    return FHelper->QualifiedName(SchemaOptions.SourceSchema, table);
}

void TTableSourceOptions::PrepareReader(const std::string& sql) {
    FReader->SourceType = "Table";
    FReader->SchemaName = SchemaOptions.SourceSchema;
    FReader->TableName = TableOptions.SourceTable;
    FReader->Sql = sql;
    ItemName = TableOptions.SourceTable;
}

void TTableSourceOptions::PrepareSampleSql() {
    PrepareReader("select * from " + QualifiedTable());
}

// Indexes are decimal positions into OriginColumnNames, and out-of-range ones are skipped:
// {"0","2","5"} over three names gives names 0 and 2. std::stoul throws on text that is not a
// number.
std::vector<std::string> TTableSourceOptions::ChosenColumnNames() const {
    if (UseUnloadFields)
        return FUnloadFields;
    std::vector<std::string> names;
    for (const std::string& index : SelectedColumnIndexes) {
        std::size_t i = std::stoul(index);
        if (i < OriginColumnNames.size())
            names.push_back(OriginColumnNames[i]);
    }
    return names;
}

void TTableSourceOptions::PrepareExportSql() {
    PrepareReader("select " + FHelper->JoinQuotedNames(ChosenColumnNames()) + " from " +
                  QualifiedTable());
}

// FieldNames is narrowed to the chosen columns only when the origin names are known; otherwise the
// fields FillStruct found stay.
void TTableSourceOptions::SetupTableStruct() {
    auto& structure = static_cast<TDBTableStruct&>(*FTableStruct);
    structure.Clear();
    structure.SchemaName = SchemaOptions.SourceSchema;
    structure.TableName = TableOptions.SourceTable;
    structure.FillStruct();
    if (!OriginColumnNames.empty())
        structure.FieldNames = ChosenColumnNames();
}

// The schema prefix appears only when it is not blank: "DB: <logon>, Table: dbo.Orders".
std::string TTableSourceOptions::SourceDescription() const {
    std::string schema(Trim(SchemaOptions.SourceSchema));
    std::string text = "DB: " + TDBObjectFactory::Source().Logon().LogonDescription() + ", Table: ";
    if (!schema.empty())
        text += schema + ".";
    return text + std::string(Trim(TableOptions.SourceTable));
}

} // namespace tabulex
