#include "source/DBTableStruct.h"

#include "db/DbQuery.h"
#include "dialect/DBHelper.h"
#include "dialect/Dialects.h"
#include "log/Log.h"
#include "source/DBDictionary.h"
#include "source/DBLogon.h"
#include "source/DBObjectFactory.h"

namespace tabulex {

void TDBTableStruct::FetchFieldNamesAndTypes(const std::string& sql) {
    AllFieldNames.clear();
    FieldNames.clear();
    FieldTypes.clear();
    TDbQuery query(FFactory.Logon().Connection());
    query.SetSql(sql);
    query.SetQueryRecCount(false);
    query.SetUniDirectional(true);
    query.SetFetchRows(1);
    query.Open();
    for (int i = 0; i < query.FieldCount(); ++i) {
        const std::string& name = query.FieldName(i);
        AllFieldNames.push_back(name);
        FieldNames.push_back(name);
        FieldTypes[name] = query.FieldType(i);
    }
}

void TDBTableStruct::FillStruct() {
    TLogger& log = TLog::GetLogger();
    log.Info("TDBTableStruct.FillStruct, DBType: " + DBType);
    FieldDBTypes = FFactory.Dictionary().GetFieldDBTypes(SchemaName, TableName);
    log.Info("TDBTableStruct.FillStruct, GetFieldDBTypes: " + SchemaName + "." + TableName);
    std::string sql = "select * from " +
                      NewDBHelper("Access")->QualifiedName(SchemaName, TableName) + " where 1=0";
    FetchFieldNamesAndTypes(sql);
    log.Info("TDBTableStruct.FillStruct, FetchFieldNamesAndTypes: " + sql);
}

} // namespace tabulex
