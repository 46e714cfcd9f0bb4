#pragma once

#include "platform/ClassName.h"
#include "source/SourceOptions.h"
#include "source/SourceSchemaOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TDBHelper;

//! The table a table source reads.
class TSourceTableOptions : public TNamed<TSourceTableOptions, TDataConvertModel> {
public:
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    std::string SourceTable;
};

//! A source that reads one table of the database, with a choice of its columns.
class TTableSourceOptions : public TNamed<TTableSourceOptions, TSourceOptions> {
public:
    TTableSourceOptions();
    ~TTableSourceOptions() override;

    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string SourceDescription() const override;
    void SetSourceItem(const std::string& schema, const std::string& name) override;
    bool SelectColumnsByName(const std::vector<std::string>& names) override;

    //! The chosen column names, in output order.
    std::vector<std::string> ChosenColumnNames() const;

    TSourceSchemaOptions SchemaOptions;
    TSourceTableOptions TableOptions;
    bool UseUnloadFields = false;

protected:
    void PrepareSampleSql() override;
    void PrepareExportSql() override;
    void SetupTableStruct() override;

private:
    //! The quoted schema and table; the table must exist in the database.
    std::string QualifiedTable() const;
    void PrepareReader(const std::string& sql);
    void LoadLegacyColumns(const TIniFile& file, const std::string& section);

    std::unique_ptr<TDBHelper> FHelper;
    std::vector<std::string> FUnloadFields;
};

} // namespace tabulex
