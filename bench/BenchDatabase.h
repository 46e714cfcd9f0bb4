#pragma once

// The large Access files of the benchmarks, written by the program's own Access writer: one
// table "Bench" of ROWS rows x 10 columns (Long, Text, Double, Currency, Date/Time, Yes/No,
// Integer, Decimal, short Text, Memo on every tenth row) with a primary key on Id and an
// index on Code. The format follows the file name (.mdb Jet4, .accdb ACE12).
#include "db/mdb/MdbDatabaseWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tabulex::bench {

inline TMdbNewTable BenchTableDefinition(bool indexes = true) {
    using T = TMdbColumnType;
    TMdbNewTable table;
    table.Name = "Bench";
    const std::pair<const char*, T> columns[] = {
        {"Id", T::Long},        {"Name", T::Text}, {"Measure", T::Double}, {"Price", T::Money},
        {"Stamp", T::DateTime}, {"Flag", T::Bool}, {"Small", T::Int},      {"Amount", T::Numeric},
        {"Code", T::Text},      {"Note", T::Memo}};
    for (const auto& [name, type] : columns) {
        TMdbNewColumn column;
        column.Name = name;
        column.Type = type;
        column.Characters = std::string(name) == "Code" ? 10 : 40;
        column.Precision = 12;
        column.Scale = 2;
        table.Columns.push_back(column);
    }
    // A primary key and a text index, as real tables have: their pages are part of the work.
    TMdbNewIndex key;
    key.Name = "PrimaryKey";
    key.Columns = {"Id"};
    key.Primary = true;
    key.Unique = true;
    TMdbNewIndex code;
    code.Name = "ixCode";
    code.Columns = {"Code"};
    if (indexes)
        table.Indexes = {key, code};
    return table;
}

//! The values of row i (Id = i + 1).
inline void BenchRow(long i, std::vector<TMdbInput>& values) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "20%02ld-%02ld-%02ld %02ld:%02ld:00", i % 100, i % 12 + 1,
                  i % 28 + 1, i % 24, i % 60);
    values.resize(10);
    values[0] = std::to_string(i + 1);
    values[1] = "Customer name number " + std::to_string(i);
    values[2] = std::to_string(i * 0.25);
    values[3] = std::to_string(i % 100000) + ".25";
    values[4] = stamp;
    values[5] = i % 2 ? "True" : "False";
    values[6] = std::to_string(i % 30000);
    values[7] = std::to_string(i % 1000000) + ".50";
    values[8] = "C" + std::to_string(i % 100000);
    values[9] = i % 10 == 0 ? TMdbInput("A short memo for row " + std::to_string(i)) : std::nullopt;
}

//! Writes the benchmark database of `rows` rows to path (replacing it).
inline void WriteBenchDatabase(const std::filesystem::path& path, long rows, bool indexes = true) {
    std::filesystem::remove(path);
    TMdbDatabaseWriter writer(path, TMdbDatabaseWriter::FormatFor(path));
    auto& table = writer.CreateTable(BenchTableDefinition(indexes));
    std::vector<TMdbInput> values;
    for (long i = 0; i < rows; ++i) {
        BenchRow(i, values);
        table.Insert(values);
    }
    writer.Commit();
}

} // namespace tabulex::bench
