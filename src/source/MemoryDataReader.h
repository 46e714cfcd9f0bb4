#pragma once

#include "platform/ClassName.h"
#include "source/DataReader.h"

#include <functional>
#include <string>
#include <vector>

namespace tabulex {

//! A reader over rows held in memory; used for samples and wherever rows are made by code.
class TMemoryDataReader : public TNamed<TMemoryDataReader, TDataReader> {
public:
    using Row = std::vector<std::string>;

    TMemoryDataReader(std::vector<std::string> columnNames, std::vector<Row> rows);

    void Open() override;
    void Close() override;
    void GotoIndex(int index) override;
    bool HasNext() override;
    void Next() override;
    std::string ColumnName(int column) const override;
    std::string_view RawValue(int column) override;
    int RecordCount() const override;
    int ColumnCount() const override;
    std::string SourceDescription() const override { return FDescription; }
    std::string BadFileName() const override { return FBadFileName; }

    void SetDescription(std::string text) { FDescription = std::move(text); }
    void SetBadFileName(std::string name) { FBadFileName = std::move(name); }
    //! Makes RawValue of (record index, column) throw, to act out a failing source.
    void SetFailure(std::function<bool(int, int)> fails) { FFails = std::move(fails); }
    //! Makes (record index, column) a NULL; its RawValue is empty.
    void SetNulls(std::function<bool(int, int)> nulls) { FNulls = std::move(nulls); }
    bool IsNull(int column) override { return FNulls && FNulls(FRecordIndex, column); }

private:
    std::vector<std::string> FColumnNames;
    std::vector<Row> FRows;
    bool FOpen = false;
    std::string FDescription = "From Memory";
    std::string FBadFileName;
    std::function<bool(int, int)> FFails;
    std::function<bool(int, int)> FNulls;
};

} // namespace tabulex
