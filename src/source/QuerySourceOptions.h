#pragma once

#include "platform/ClassName.h"
#include "source/SourceOptions.h"

#include <string>
#include <vector>

namespace tabulex {

//! The query text of a query source; line breaks are stored as "{<br>}".
class TSourceQueryOptions : public TNamed<TSourceQueryOptions, TDataConvertModel> {
public:
    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;

    std::string Sql;
    //! Values for the query's parameters, from the session's [Parameters] section (one
    //! name=value line each).
    TNameValueList Parameters;
};

//! A source that reads the result of one SELECT query.
class TQuerySourceOptions : public TNamed<TQuerySourceOptions, TSourceOptions> {
public:
    TQuerySourceOptions();
    ~TQuerySourceOptions() override;

    void Save(TIniFile& file, const std::string& section) const override;
    void Load(const TIniFile& file, const std::string& section) override;
    bool Equals(const TDataConvertModel& other) const override;
    std::string SourceDescription() const override;
    TDataReader* DataReader() override;

    //! The statement run: the text trimmed, without one trailing ";".
    std::string ExportSql() const;

    TSourceQueryOptions QueryOptions;

protected:
    void PrepareSampleSql() override;
    void PrepareExportSql() override { PrepareSampleSql(); }
    void SetupTableStruct() override;

private:
    std::vector<std::string> FColumnIndexes;
};

} // namespace tabulex
