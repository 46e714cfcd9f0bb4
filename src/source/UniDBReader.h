#pragma once

#include "model/FieldType.h"
#include "platform/ClassName.h"
#include "source/DBReader.h"
#include "source/ValueText.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace tabulex {

class TDbConnection;
class TDbQuery;
class TDBHelper;

//! Logs a statement that failed with its error: in full to the process log, and as
//! "Run sql error" to the command-line log.
void LogScriptError(const std::string& statement, const std::exception& error);

//! The database reader: runs the statement the source options build against the Access
//! connection and hands the rows out as the texts the writers receive.
class TUniDBReader : public TNamed<TUniDBReader, TDBReader> {
public:
    TUniDBReader();
    ~TUniDBReader() override;

    void SetConnection(TDbConnection* connection);
    void SetFetchRows(int rows) override;
    int FetchRows() const override { return FFetchRows; }

    void Open() override;
    void OpenFirst(int rowCount) override;
    void Close() override;
    void GotoIndex(int index) override;
    bool HasNext() override;
    void Next() override;
    std::string ColumnName(int column) const override;
    std::string_view RawValue(int column) override;
    std::string_view FilteredValue(int column) override { return RawValue(column); }
    bool IsNull(int column) override;
    void CountRecords();

private:
    void NewQuery();
    void OpenQuery();
    void CheckSingleSelect() const;
    void ReadFieldNames();

    TDbConnection* FConnection = nullptr;
    std::unique_ptr<TDbQuery> FQuery;
    std::unique_ptr<TDBHelper> FHelper;
    int FFetchRows = 50;
    TValueText FValueText;
    std::vector<TFieldType> FTypes;
    //! One text per column of the current row, formatted on first use: a view of the
    //! query's own text where that is already the text, else of the column's buffer.
    std::vector<std::string_view> FViews;
    std::vector<std::string> FValues;
    std::vector<char> FFormatted;
};

} // namespace tabulex
