#include "source/QuerySourceOptions.h"

#include "db/DbConnection.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "source/DBConvertObjectFactory.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"
#include "source/DBTableStruct.h"

namespace tabulex {

namespace {
constexpr std::string_view kLineBreak = "{<br>}";
constexpr std::string_view kParameters = "Parameters";
} // namespace

void TSourceQueryOptions::Save(TIniFile& file, const std::string& section) const {
    // Every line break is kept as the marker, also a lone LF or CR, so the text stays on
    // one line of the file.
    std::string text = ReplaceAll(Sql, "\r\n", kLineBreak);
    text = ReplaceAll(ReplaceAll(text, "\n", kLineBreak), "\r", kLineBreak);
    file.WriteString(section, "Sql", text);
    for (const auto& [name, value] : Parameters.Entries())
        file.WriteString(kParameters, name, value);
}

void TSourceQueryOptions::Load(const TIniFile& file, const std::string& section) {
    Sql = ReplaceAll(file.ReadString(section, "Sql"), kLineBreak, "\r\n");
    Parameters.Clear();
    for (const std::string& name : file.Keys(kParameters))
        Parameters.Set(name, file.ReadString(kParameters, name));
}

bool TSourceQueryOptions::Equals(const TDataConvertModel& other) const {
    const auto& query = static_cast<const TSourceQueryOptions&>(other);
    return Sql == query.Sql && Parameters == query.Parameters;
}

TQuerySourceOptions::TQuerySourceOptions() {
    ItemName = "Data";
    FReader = TDBConvertObjectFactory::Source().CreateDataReader();
    auto structure = std::make_unique<TDBTableStruct>(TDBObjectFactory::Source());
    structure->DBType = "Access";
    FTableStruct = std::move(structure);
}

TQuerySourceOptions::~TQuerySourceOptions() = default;

void TQuerySourceOptions::Save(TIniFile& file, const std::string& section) const {
    TSourceOptions::Save(file, section);
    QueryOptions.Save(file, section);
}

void TQuerySourceOptions::Load(const TIniFile& file, const std::string& section) {
    TSourceOptions::Load(file, section);
    QueryOptions.Load(file, section);
}

bool TQuerySourceOptions::Equals(const TDataConvertModel& other) const {
    return TSourceOptions::Equals(other) &&
           QueryOptions.Equals(static_cast<const TQuerySourceOptions&>(other).QueryOptions);
}

std::string TQuerySourceOptions::ExportSql() const {
    std::string sql(Trim(QueryOptions.Sql));
    if (!sql.empty() && sql.back() == ';')
        sql.pop_back();
    return sql;
}

void TQuerySourceOptions::PrepareSampleSql() {
    // The query reads its parameters from the connection when it runs.
    if (TDBObjectFactory::HasSource())
        TDBObjectFactory::Source().Logon().Connection().ParameterValues().Session =
            QueryOptions.Parameters;
    FReader->SourceType = "Query";
    FReader->SchemaName.clear();
    FReader->TableName.clear();
    FReader->Sql = ExportSql();
}

void TQuerySourceOptions::SetupTableStruct() {
    FTableStruct->Clear();
    static_cast<TDBTableStruct&>(*FTableStruct).FetchFieldNamesAndTypes(ExportSql());
    // The writer names and types its columns after the structure, so it must list the chosen
    // columns in the order the column wrapper delivers them.
    if (!IsAllSelected())
        FTableStruct->FieldNames = SelectedColumnNames;
}

std::string TQuerySourceOptions::SourceDescription() const {
    const std::string& sql = QueryOptions.Sql;
    return sql.size() < 85 ? sql : sql.substr(0, 80) + " ...";
}

TDataReader* TQuerySourceOptions::DataReader() {
    if (IsAllSelected())
        return FReader.get();
    FColumnIndexes.clear();
    for (const std::string& name : SelectedColumnNames) {
        int index = -1;
        for (std::size_t i = 0; i < OriginColumnNames.size() && index < 0; ++i)
            if (SameText(OriginColumnNames[i], name))
                index = static_cast<int>(i);
        FColumnIndexes.push_back(std::to_string(index));
    }
    return FColumnWrapper.Wrap(FReader.get(), &FColumnIndexes);
}

} // namespace tabulex
