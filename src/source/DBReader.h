#pragma once

#include "platform/ClassName.h"
#include "source/DataReader.h"

#include <string>
#include <vector>

namespace tabulex {

//! What every database reader knows: table or query, its statement, the table's name, the
//! record count and the column names.
class TDBReader : public TNamed<TDBReader, TDataReader> {
public:
    int RecordCount() const override { return FRecordCount; }
    int ColumnCount() const override { return static_cast<int>(FieldNameList.size()); }
    //! A count that failed (-1) leaves the rows to be read until the source ends.
    bool RecordCountUnknown() const override { return FRecordCount < 0; }
    std::string SourceDescription() const override;
    //! The documents folder's "Tabulex" folder + the table in lower case + "_bad.csv".
    std::string BadFileName() const override;

    virtual void SetFetchRows(int rows) = 0;
    virtual int FetchRows() const = 0;

    std::string SourceType;
    std::string Sql;
    std::string SchemaName;
    std::string TableName;
    std::vector<std::string> FieldNameList;

protected:
    int FRecordCount = 0;
};

} // namespace tabulex
