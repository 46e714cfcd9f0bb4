#pragma once

#include "app/DumpwellSessionObjectFactory.h"
#include "run/LogConvertOutputer.h"
#include "source/MemoryDataReader.h"
#include "source/SourceOptions.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tabulex::test {

//! Tables held in memory, standing in for an Access database in session tests.
struct TMemoryTable {
    std::vector<std::string> Columns;
    std::vector<TMemoryDataReader::Row> Rows;
};

using TMemoryDatabase = std::map<std::string, TMemoryTable>;

//! Table source options that read from a TMemoryDatabase instead of the Access file.
class TMemoryTableSourceOptions : public TSourceOptions {
public:
    explicit TMemoryTableSourceOptions(const TMemoryDatabase& db) : FDb(db) {}
    void SetSourceItem(const std::string&, const std::string& name) override { FTable = name; }
    void AfterLoad() override { Table(); }
    void PrepareConvert() override {
        const TMemoryTable& table = Table();
        ItemName = FTable;
        FReader = std::make_unique<TMemoryDataReader>(table.Columns, table.Rows);
        FReader->SetDescription("From Table: " + FTable);
        OriginColumnNames = table.Columns;
        FTableStruct->Clear();
        FTableStruct->TableName = FTable;
        FTableStruct->FieldNames = table.Columns;
        for (const std::string& c : table.Columns)
            FTableStruct->FieldTypes[c] = ftWideString;
        SelectAll();
    }
    TDataReader* DataReader() override { return FReader.get(); }
    std::string SourceDescription() const override { return "DB: memory, Table: " + FTable; }

protected:
    void PrepareSampleSql() override {}
    void PrepareExportSql() override {}
    void SetupTableStruct() override {}

private:
    const TMemoryTable& Table() const {
        auto it = FDb.find(FTable);
        if (it == FDb.end())
            throw std::runtime_error("Table not found: " + FTable);
        return it->second;
    }
    const TMemoryDatabase& FDb;
    std::string FTable;
    std::unique_ptr<TMemoryDataReader> FReader;
};

//! The real session factory, with table sources over a TMemoryDatabase.
class TMemorySessionFactory : public TDumpwellSessionObjectFactory {
public:
    TMemorySessionFactory() { SetCurrent(this); }
    ~TMemorySessionFactory() override { SetCurrent(nullptr); }
    std::unique_ptr<TSourceOptions> NewSourceOptions(const std::string&) override {
        return std::make_unique<TMemoryTableSourceOptions>(Db);
    }
    TMemoryDatabase Db;
};

//! A log outputer that also keeps its lines for the test to read.
class TCapturingOutputer : public TLogConvertOutputer {
public:
    TCapturingOutputer() { Terminal = nullptr; }
    void Output(const std::string& text) override {
        Lines.push_back(text);
        TLogConvertOutputer::Output(text);
    }
    std::vector<std::string> Lines;
};

} // namespace tabulex::test
