#pragma once

#include "platform/ClassName.h"
#include "platform/Object.h"
#include "platform/Strings.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

//! Everything the dictionary knows of one table: columns with their types, nullability,
//! keys and defaults, and the indexes.
struct TTableInfo {
    std::string Schema;
    std::string TableName;
    std::vector<std::string> ColumnNames;
    TNameValueList ColumnTypes;
    TNameValueList Nullables;
    TNameValueList PrimaryKeys;
    TNameValueList Unused;
    TNameValueList Defaults;
    //! Column name=True for the columns marked Auto Increment.
    TNameValueList AutoIncrements;
    TNameValueList IndexColumns;
    //! Index name=UNIQUE/NON_UNIQUE, and column name=No.
    TNameValueList IndexKinds;
};

//! Lists the tables and views of the logged-on database and describes a table.
class TDBDictionary : public TNamed<TDBDictionary, TObject> {
public:
    virtual std::string NormalizeName(const std::string& name) const { return name; }
    virtual std::string ConnectionDescription() const = 0;
    virtual std::vector<std::string> GetSchemas() = 0;
    virtual std::string DefaultSchema() const = 0;
    virtual std::vector<std::string> GetTables(const std::string& schema) = 0;
    virtual std::vector<std::string> GetViews(const std::string& schema) = 0;
    //! One name=type entry per column, e.g. "Name=nvarchar(50)".
    virtual TNameValueList GetFieldDBTypes(const std::string& schema, const std::string& table) = 0;
    virtual std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                                     const std::string& table) = 0;
    virtual std::vector<std::string> GetUniqueKeyColumns(const std::string& schema,
                                                         const std::string& table) = 0;
    virtual std::string DropTableStatement(const std::string& schema,
                                           const std::string& table) const = 0;
};

} // namespace tabulex
