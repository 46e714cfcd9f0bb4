#pragma once

#include "platform/ClassName.h"
#include "source/DBDictionary.h"

namespace tabulex {

class TDbConnection;
class TDbMetaData;
class TDBHelper;

//! The dictionary over the database layer's metadata kinds ("Tables", "Columns", "Indexes",
//! "IndexColumns", "SpecialColumns").
class TUniDBDictionary : public TNamed<TUniDBDictionary, TDBDictionary> {
public:
    explicit TUniDBDictionary(TDbConnection& connection);
    ~TUniDBDictionary() override;

    std::string ConnectionDescription() const override;
    std::vector<std::string> GetSchemas() override { return {}; }
    std::string DefaultSchema() const override { return {}; }
    std::vector<std::string> GetTables(const std::string& schema) override;
    std::vector<std::string> GetViews(const std::string& schema) override;
    TNameValueList GetFieldDBTypes(const std::string& schema, const std::string& table) override;
    std::unique_ptr<TTableInfo> GetTableInfo(const std::string& schema,
                                             const std::string& table) override;
    std::vector<std::string> GetUniqueKeyColumns(const std::string& schema,
                                                 const std::string& table) override;
    std::string DropTableStatement(const std::string& schema,
                                   const std::string& table) const override;
    std::string SelectAllStatement(const std::string& schema, const std::string& table) const;

protected:
    virtual void GetIndexes(TTableInfo& info);
    virtual void GetConstraints(TTableInfo& info) {}
    //! Opens a metadata kind restricted to one table.
    void OpenTableKind(TDbMetaData& meta, const std::string& kind, const std::string& schema,
                       const std::string& table) const;

    TDbConnection& FConnection;
    std::unique_ptr<TDBHelper> FHelper;

private:
    std::vector<std::string> ListTables(const std::string& schema, const char* type);
    void ReadColumns(TTableInfo& info);
};

//! The Access dictionary: a column named "id" is taken as the key, else the primary key.
class TAccessDBDictionary : public TNamed<TAccessDBDictionary, TUniDBDictionary> {
public:
    using TNamed::TNamed;

protected:
    void GetConstraints(TTableInfo& info) override;
};

//! The type text of a column: "decimal(p,s)", "varchar(n)" and so on.
std::string ColumnTypeText(std::string type, const std::string& length,
                           const std::string& precision, const std::string& scale,
                           bool withLargeLengths);

} // namespace tabulex
